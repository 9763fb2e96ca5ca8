/*
 * Posts each route request as OpenLS XML to the account's host and reports the answer to the
 * listener given with it. GetRoute files each started fetch under a fresh id in m_requests. The
 * fetch's callback brings that id back to OnAnswer, which removes the entry, judges the exchange
 * and calls the listener last. CancelRequest removes an entry, so a late answer finds nothing.
 * Every public method leaves the last result equal to what it returns.
 */
#include "locations/SylmornRouteServiceProvider.h"

#include <cstdio>
#include <new>
#include <vector>

#include "locations/OpenLsReader.h"
#include "locations/OpenLsWriter.h"
#include "net/HttpFetch.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"

namespace Osp { namespace Locations { namespace Services {

using Osp::Net::Http::HttpFetch;
using Osp::Net::Http::HttpFetchAnswer;
using Osp::Net::Http::HttpFetchRequest;

namespace {

// Unique for the run, whichever provider asks.
RequestId g_lastRequestId = 0;

// Sets the last result and passes the same value back, so each exit path is one statement.
result Record(result r)
{
    SetLastResult(r);
    return r;
}

std::string ResultCode(result r)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(r));
    return text;
}

// What went wrong, from the exchange and the answer.
OpenLsFailure Judge(const HttpFetchAnswer& answer, std::unique_ptr<Route>& route)
{
    OpenLsFailure failure;
    // A failed exchange has no body worth parsing, so its result becomes the failure. A timeout or
    // an over-limit answer gets a readable sentence in place of the generic message.
    if (IsFailed(answer.r)) {
        failure.r = answer.r;
        failure.code = ResultCode(answer.r);
        failure.message = answer.r == E_TIMEOUT        ? "The route did not arrive in time."
                          : answer.r == E_MAX_EXCEEDED ? "The route answer is too large."
                                                       : GetErrorMessage(answer.r);
        return failure;
    }
    // The body is parsed even under an error status, so the reader can pick up the host's own
    // explanation into failure.
    route = OpenLsReader::ReadRoute(answer.body, failure);
    if (!answer.IsOk()) {
        route.reset();
        // A host that explains its refusal in an error list is quoted; any other is not.
        if (failure.r != E_FAILURE) {
            failure.r = E_FAILURE;
            failure.code = std::to_string(answer.status);
            failure.message = "The host did not answer the route request.";
        }
    }
    return failure;
}

}  // namespace

struct SylmornRouteServiceProvider::Request {
    HttpFetch fetch;
    IRouteServiceListener* pListener = nullptr;  // not owned
};

SylmornRouteServiceProvider::SylmornRouteServiceProvider(const SylmornAccount& account, const RouteLimits& limits)
    : m_account(account), m_limits(limits)
{}

SylmornRouteServiceProvider::~SylmornRouteServiceProvider() = default;

Osp::Base::String SylmornRouteServiceProvider::GetProviderId() const
{
    return Osp::Base::String("Sylmorn");
}

RouteServicePreferences* SylmornRouteServiceProvider::GetServicePreferencesN(bool useDefault) const
{
    RouteServicePreferences* pPreferences =
        new (std::nothrow) RouteServicePreferences(useDefault ? RouteServicePreferences() : m_lastPreferences);
    Record(pPreferences != nullptr ? E_SUCCESS : E_OUT_OF_MEMORY);
    return pPreferences;
}

result SylmornRouteServiceProvider::GetRoute(const Osp::Base::Collection::IList& waypoints,
                                             const RouteServicePreferences* pPreferences,
                                             IRouteServiceListener& listener, RequestId& reqId)
{
    const int count = waypoints.GetCount();
    // A route needs at least a start and an end, so a single point, or more than MAX_WAYPOINTS, is
    // refused before anything is sent.
    if (count < 2 || count > MAX_WAYPOINTS) {
        return Record(E_INVALID_ARG);
    }
    try {
        std::vector<Coordinates> points;
        for (int i = 0; i < count; ++i) {
            const Coordinates* pPoint = dynamic_cast<const Coordinates*>(waypoints.GetAt(i));
            if (pPoint == nullptr) {
                return Record(E_INVALID_ARG);
            }
            points.push_back(*pPoint);
        }
        const RouteServicePreferences preferences = pPreferences != nullptr ? *pPreferences : RouteServicePreferences();
        // The id is taken before the fetch starts, so a request that fails to start still uses up
        // a number, and ids are never reused in a run.
        const RequestId id = ++g_lastRequestId;

        HttpFetchRequest request;
        request.url = m_account.hostUrl;
        request.method = Osp::Net::Http::NET_HTTP_METHOD_POST;
        request.contentType = "text/xml; charset=utf-8";
        request.body = OpenLsWriter::RouteRequest(m_account, id, points, preferences);
        request.maxAnswerBytes = m_limits.maxAnswerBytes;
        request.timeoutMs = m_limits.timeoutMs;

        std::unique_ptr<Request> pending(new Request());
        pending->pListener = &listener;
        // The callback carries only the id, so an answer for a cancelled request is looked up in
        // OnAnswer and dropped.
        const result r = pending->fetch.Start(request, [this, id](HttpFetchAnswer& answer) { OnAnswer(id, answer); });
        if (IsFailed(r)) {
            AppLogException("Asking for a route failed: %s", GetErrorMessage(r));
            return Record(r);
        }
        // Filing and remembering the preferences happen only once the fetch has started; on a
        // failed start, reqId is left untouched.
        m_requests[id] = std::move(pending);
        m_lastPreferences = preferences;
        reqId = id;
    } catch (const std::bad_alloc&) {
        return Record(E_OUT_OF_MEMORY);
    }
    return Record(E_SUCCESS);
}

result SylmornRouteServiceProvider::CancelRequest(RequestId reqId)
{
    // Deleting the request's fetch cancels it; nothing is delivered afterwards.
    return Record(m_requests.erase(reqId) > 0 ? E_SUCCESS : E_OBJ_NOT_FOUND);
}

void SylmornRouteServiceProvider::OnAnswer(RequestId id, HttpFetchAnswer& answer)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end()) {
        return;
    }
    // The fetch is over; it goes at the end of this call.
    const std::unique_ptr<Request> done = std::move(it->second);
    // Erased before the listener runs, so a CancelRequest for this id from inside the listener
    // finds nothing.
    m_requests.erase(it);

    std::unique_ptr<Route> route;
    const OpenLsFailure failure = Judge(answer, route);
    std::unique_ptr<Osp::Base::Collection::ArrayList> routes;
    result r = failure.r;
    // The route moves into the list only when Add succeeds. Otherwise the list is dropped, route
    // still deletes it, and r carries the Add failure.
    if (route) {
        routes.reset(new (std::nothrow) Osp::Base::Collection::ArrayList());
        r = routes ? routes->Add(route.get()) : E_OUT_OF_MEMORY;
        if (IsFailed(r)) {
            routes.reset();
        } else {
            route.release();
        }
    }
    Osp::Base::String errorCode;
    Osp::Base::String errorMessage;
    if (IsFailed(r)) {
        AppLog("Route request %lu failed (0x%08X): %s", id, static_cast<unsigned>(r), failure.message.c_str());
        Osp::Base::Utility::StringUtil::Utf8ToString(failure.code, errorCode);
        Osp::Base::Utility::StringUtil::Utf8ToString(failure.message, errorMessage);
    }
    // Last: the listener may delete this provider.
    done->pListener->OnRouteReceivedN(id, *this, routes.release(), r, errorCode, errorMessage);
}

}}}  // namespace Osp::Locations::Services
