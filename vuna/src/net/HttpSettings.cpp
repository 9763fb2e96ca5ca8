#include "vuna/net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

HttpSettings& HttpSettings::Get()
{
    static HttpSettings settings;
    return settings;
}

void HttpSettings::Reset()
{
    Get() = HttpSettings();
}

HttpFaults& HttpFaults::Get()
{
    static HttpFaults faults;
    return faults;
}

void HttpFaults::Reset()
{
    Get() = HttpFaults();
}

namespace {

IHttpRequestObserver* g_pRequestObserver = nullptr;
std::size_t g_exchangesInFlight = 0;

}  // namespace

void HttpTraffic::SetObserver(IHttpRequestObserver* pObserver)
{
    g_pRequestObserver = pObserver;
}

IHttpRequestObserver* HttpTraffic::GetObserver()
{
    return g_pRequestObserver;
}

std::size_t HttpTraffic::GetExchangesInFlight()
{
    return g_exchangesInFlight;
}

void HttpTraffic::OnExchangeStarted()
{
    ++g_exchangesInFlight;
}

void HttpTraffic::OnExchangeEnded()
{
    if (g_exchangesInFlight > 0) {
        --g_exchangesInFlight;
    }
}

}}}  // namespace Osp::Net::Http
