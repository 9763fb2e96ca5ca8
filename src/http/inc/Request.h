#pragma once
// What one HTTP transaction sends: URI, body, header fields and method. The
// transaction shares it through a RefPtr and reads it when it starts.

#include <cstdint>
#include <map>
#include <string>

#include "RefCounted.h"

namespace Tavro { namespace http {

class Request : public util::RefCounted {
public:
    // Indices into the transaction's method table.
    enum Method : std::uint8_t {
        METHOD_GET = 0,
        METHOD_OPTIONS = 1,
        METHOD_HEAD = 2,
        METHOD_DELETE = 3,
        METHOD_TRACE = 4,
        METHOD_POST = 5,
        METHOD_PUT = 6,
        METHOD_CONNECT = 7,
    };
    static constexpr std::uint8_t METHOD_COUNT = 8;

    // Header fields go out in ascending order of name.
    typedef std::map<std::string, std::string> HeaderMap;

    Request() = default;
    explicit Request(const std::string& uri) : m_uri(uri) {}

    const std::string& GetUri() const { return m_uri; }
    void SetUri(const std::string& uri) { m_uri = uri; }

    // Raw bytes; an empty body sends none.
    const std::string& GetBody() const { return m_body; }
    void SetBody(const std::string& body) { m_body = body; }

    const HeaderMap& GetHeaders() const { return m_headers; }
    // Replaces a field of the same name.
    void SetHeader(const std::string& name, const std::string& value) { m_headers[name] = value; }

    std::uint8_t GetMethod() const { return m_method; }
    // False, leaving the method unchanged, for an index outside the table.
    bool SetMethod(std::uint8_t method);

private:
    std::string m_uri;
    std::string m_body;
    HeaderMap m_headers;
    std::uint8_t m_method = METHOD_GET;
};

}}  // namespace Tavro::http
