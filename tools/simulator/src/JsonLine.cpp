#include "JsonLine.h"

#include <cmath>
#include <cstdio>

namespace VunaSim {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid.
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (c & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string JsonLine::Quote(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    out.push_back('"');
    return out;
}

void JsonLine::AddRaw(const std::string& key, const std::string& json)
{
    if (!m_members.empty()) {
        m_members.push_back(',');
    }
    m_members += Quote(key);
    m_members.push_back(':');
    m_members += json;
}

JsonLine& JsonLine::Merge(const JsonLine& other)
{
    if (!other.m_members.empty()) {
        if (!m_members.empty()) {
            m_members.push_back(',');
        }
        m_members += other.m_members;
    }
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, const std::string& value)
{
    AddRaw(key, Quote(value));
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, std::int64_t value)
{
    AddRaw(key, std::to_string(value));
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, double value)
{
    if (!std::isfinite(value)) {
        AddRaw(key, "null");
        return *this;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    AddRaw(key, text);
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, bool value)
{
    AddRaw(key, value ? "true" : "false");
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, const std::vector<std::string>& values)
{
    std::string array = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            array.push_back(',');
        }
        array += Quote(values[i]);
    }
    array.push_back(']');
    AddRaw(key, array);
    return *this;
}

}  // namespace VunaSim
