#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vuna/base/String.h"

namespace Osp { namespace Net { namespace Http {

// Header fields of a request or a response, in the order they were added.
class HttpHeader {
public:
    HttpHeader() = default;
    HttpHeader(const HttpHeader&) = delete;
    HttpHeader& operator=(const HttpHeader&) = delete;

    // E_INVALID_ARG for an empty name, a name that is not an HTTP token, or a
    // value holding CR, LF or NUL (no header injection); E_FIELD_ALREADY_EXISTS
    // when a field of that name (ignoring case) is present.
    result AddField(const Osp::Base::String& name, const Osp::Base::String& value);
    // E_OBJ_NOT_FOUND when absent.
    result GetFieldValue(const Osp::Base::String& name, Osp::Base::String& value) const;
    result RemoveField(const Osp::Base::String& name);
    int GetCount() const { return static_cast<int>(m_fields.size()); }

    // UTF-8 name/value pairs, for the transport.
    const std::vector<std::pair<std::string, std::string>>& GetFields() const { return m_fields; }
    void AddRawField(const std::string& name, const std::string& value) { m_fields.emplace_back(name, value); }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}}}  // namespace Osp::Net::Http
