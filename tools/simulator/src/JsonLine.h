#pragma once
// Builds one JSON object on one line, members in the order they are added.

#include <cstdint>
#include <string>
#include <vector>

namespace VunaSim {

class JsonLine {
public:
    JsonLine& Add(const std::string& key, const std::string& value);
    JsonLine& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
    JsonLine& Add(const std::string& key, std::int64_t value);
    JsonLine& Add(const std::string& key, int value) { return Add(key, static_cast<std::int64_t>(value)); }
    JsonLine& Add(const std::string& key, double value);
    JsonLine& Add(const std::string& key, bool value);
    JsonLine& Add(const std::string& key, const std::vector<std::string>& values);
    // An object, or an array of objects, as a member.
    JsonLine& Add(const std::string& key, const JsonLine& object);
    JsonLine& Add(const std::string& key, const std::vector<JsonLine>& objects);

    // other's members after this one's.
    JsonLine& Merge(const JsonLine& other);

    // "{...}" without a line break.
    std::string ToString() const { return "{" + m_members + "}"; }

    // text as a JSON string literal, quotes included. Bytes that are not
    // UTF-8 become U+FFFD, so that every line stays valid JSON.
    static std::string Quote(const std::string& text);

private:
    void AddRaw(const std::string& key, const std::string& json);

    std::string m_members;
};

}  // namespace VunaSim
