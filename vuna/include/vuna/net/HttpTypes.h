/*
 * HTTP method codes, plus forward declarations that let the client's headers name each other's
 * classes without including one another.
 */
#pragma once

namespace Osp { namespace Net { namespace Http {

enum NetHttpMethod {
    NET_HTTP_METHOD_GET = 0x40,
    NET_HTTP_METHOD_OPTIONS = 0x41,
    NET_HTTP_METHOD_HEAD = 0x42,
    NET_HTTP_METHOD_DELETE = 0x43,
    NET_HTTP_METHOD_TRACE = 0x44,
    NET_HTTP_METHOD_POST = 0x60,
    NET_HTTP_METHOD_PUT = 0x61,
    NET_HTTP_METHOD_CONNECT = 0x70,
};

class HttpSession;
class HttpTransaction;
class HttpRequest;
class HttpResponse;
class HttpHeader;

}}}  // namespace Osp::Net::Http
