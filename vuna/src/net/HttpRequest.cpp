/*
 * Checks and stores the parts of an outgoing request: an ASCII URI that HttpUrl::Parse accepts,
 * one of eight methods, and a copy of the body. Each setter first consults the fault hooks, and
 * every exit records its result. A value is stored only after all of its checks pass, so a
 * rejected call leaves the earlier value in place.
 */
#include "vuna/net/HttpRequest.h"

#include "HttpUrl.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

result Record(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

result HttpRequest::SetUri(const Osp::Base::String& uri)
{
    if (DeviceNetwork::Faults().setUri != E_SUCCESS) {
        return Record(DeviceNetwork::Faults().setUri);
    }
    std::string text;
    for (char16_t c : uri.ToU16String()) {
        // Only ASCII gets past this test, which makes the narrowing below exact.
        if (c >= 0x80) {
            return Record(E_INVALID_ARG);  // addresses reach us percent-encoded
        }
        text.push_back(static_cast<char>(c));
    }
    HttpUrl url;
    if (!HttpUrl::Parse(text, url)) {
        return Record(E_INVALID_ARG);
    }
    // The parsed form is only a check and is dropped; the text itself is kept.
    m_uri = std::move(text);
    return Record(E_SUCCESS);
}

Osp::Base::String HttpRequest::GetUri() const
{
    return Osp::Base::String(m_uri.c_str());
}

result HttpRequest::SetMethod(NetHttpMethod method)
{
    if (DeviceNetwork::Faults().setMethod != E_SUCCESS) {
        return Record(DeviceNetwork::Faults().setMethod);
    }
    switch (method) {
    case NET_HTTP_METHOD_GET:
    case NET_HTTP_METHOD_OPTIONS:
    case NET_HTTP_METHOD_HEAD:
    case NET_HTTP_METHOD_DELETE:
    case NET_HTTP_METHOD_TRACE:
    case NET_HTTP_METHOD_POST:
    case NET_HTTP_METHOD_PUT:
    case NET_HTTP_METHOD_CONNECT:
        m_method = method;
        return Record(E_SUCCESS);
    }
    // Values outside the listed enumerators fall through the switch and end here.
    return Record(E_INVALID_ARG);
}

result HttpRequest::WriteBody(const Osp::Base::ByteBuffer& body)
{
    if (DeviceNetwork::Faults().writeBody != E_SUCCESS) {
        return Record(DeviceNetwork::Faults().writeBody);
    }
    // GetRemaining counts the bytes from position to limit. Only these bytes are sent, capped by
    // maxRequestBodyBytes.
    const int size = body.GetRemaining();
    if (size < 0 || static_cast<std::size_t>(size) > DeviceNetwork::Settings().maxRequestBodyBytes) {
        return Record(E_BODY_SIZE_OUT_OF_RANGE);
    }
    const byte* bytes = body.GetPointer();
    if (size > 0 && bytes == nullptr) {
        return Record(E_INVALID_ARG);
    }
    try {
        // Copying starts at the buffer's position: with position 4 and limit 10, the 6 bytes from
        // offset 4 are copied. Any earlier body is replaced.
        m_body.assign(reinterpret_cast<const char*>(bytes) + body.GetPosition(), static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return Record(E_OUT_OF_MEMORY);
    }
    return Record(E_SUCCESS);
}

}}}  // namespace Osp::Net::Http
