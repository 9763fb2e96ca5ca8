#pragma once

#include <string>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/net/HttpHeader.h"
#include "vuna/net/HttpTypes.h"

namespace Osp { namespace Net { namespace Http {

// The request of a transaction; it belongs to the transaction.
class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // An absolute http or https URI; E_INVALID_ARG otherwise.
    result SetUri(const Osp::Base::String& uri);
    Osp::Base::String GetUri() const;
    // E_INVALID_ARG for a code that is not a NetHttpMethod.
    result SetMethod(NetHttpMethod method);
    NetHttpMethod GetMethod() const { return m_method; }
    HttpHeader* GetHeader() { return &m_header; }
    // Copies the bytes between the buffer's position and limit as the body.
    // E_BODY_SIZE_OUT_OF_RANGE above the platform's request body cap.
    result WriteBody(const Osp::Base::ByteBuffer& body);
    const std::string& GetBody() const { return m_body; }

private:
    std::string m_uri;  // UTF-8
    NetHttpMethod m_method = NET_HTTP_METHOD_GET;
    HttpHeader m_header;
    std::string m_body;
};

}}}  // namespace Osp::Net::Http
