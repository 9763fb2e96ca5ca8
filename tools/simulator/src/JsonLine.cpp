/*
 * Builds one JSON object as text by appending "key":value members with commas between them; the
 * braces are added only by ToString. Every Add returns the line itself so calls can be chained,
 * and keys are appended as given, so a repeated key appears twice.
 */
#include "JsonLine.h"

#include "StatsWriter.h"

#include <cmath>
#include <cstdio>

namespace VunaSim {

// Events and the server's /stats are the same JSON: quote texts as the server does.
std::string JsonLine::Quote(const std::string& text)
{
    return adserver::StatsWriter::Quote(text);
}

void JsonLine::AddRaw(const std::string& key, const std::string& json)
{
    // The comma goes before every member but the first, so the member text never starts or ends
    // with one.
    if (!m_members.empty()) {
        m_members.push_back(',');
    }
    m_members += Quote(key);
    m_members.push_back(':');
    m_members += json;
}

JsonLine& JsonLine::Merge(const JsonLine& other)
{
    // Appends the other line's members as they are; merging an empty line adds nothing, not even a
    // comma.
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
    // NaN and infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        AddRaw(key, "null");
        return *this;
    }
    char text[32];
    // A fixed six decimals, e.g. 1.5 gives 1.500000; 32 bytes leaves room for very large
    // magnitudes, and snprintf truncates rather than overruns.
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
    // Each text is quoted, so {"a", "b"} gives ["a","b"] and an empty vector gives [].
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

JsonLine& JsonLine::Add(const std::string& key, const JsonLine& object)
{
    // The nested line is written complete with its braces.
    AddRaw(key, object.ToString());
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, const std::vector<JsonLine>& objects)
{
    std::string array = "[";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) {
            array.push_back(',');
        }
        array += objects[i].ToString();
    }
    array.push_back(']');
    AddRaw(key, array);
    return *this;
}

}  // namespace VunaSim
