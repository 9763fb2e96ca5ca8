/*
 * Stores a request method index, refusing any at or past METHOD_COUNT.
 */
#include "Request.h"

namespace Tavro { namespace http {

bool Request::SetMethod(std::uint8_t method)
{
    if (method >= METHOD_COUNT) {
        return false;
    }
    m_method = method;
    return true;
}

}}  // namespace Tavro::http
