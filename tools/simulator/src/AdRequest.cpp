/*
 * Turns a request URL the device sent into an AdRequest: it splits off the query and any fragment,
 * keeps the first value of each parameter, hides clientPassword's value, and rebuilds the URL
 * piece by piece so the hidden value shows there too. The "a" parameter then picks the request's
 * kind. Get and GetDecoded read the parameter map that FromUrl filled.
 */
#include "AdRequest.h"

#include "QueryString.h"

namespace VunaSim {

namespace {

const char* const HIDDEN = "********";

}  // namespace

AdRequest AdRequest::FromUrl(const std::string& url)
{
    AdRequest request;
    const std::size_t questionMark = url.find('?');
    // The fragment is only looked for after the '?', so a '#' inside the path is not taken as one;
    // without a query the whole URL, fragment included, is kept as it stands.
    const std::size_t fragment = url.find('#', questionMark == std::string::npos ? 0 : questionMark);
    // The kept prefix ends with the '?' itself, so the rebuilt pairs are appended straight after
    // it.
    request.url = url.substr(0, questionMark == std::string::npos ? url.size() : questionMark + 1);
    if (questionMark != std::string::npos) {
        const std::size_t queryEnd = fragment == std::string::npos ? url.size() : fragment;
        const std::string queryText = url.substr(questionMark + 1, queryEnd - questionMark - 1);
        std::size_t start = 0;
        bool first = true;
        // The <= makes an empty query or a trailing '&' still yield one empty pair; "p?a=1&&b"
        // gives the pairs "a=1", "" and "b", and the rebuilt URL keeps both ampersands.
        while (start <= queryText.size()) {
            std::size_t end = queryText.find('&', start);
            if (end == std::string::npos) {
                end = queryText.size();
            }
            const std::string pair = queryText.substr(start, end - start);
            const std::size_t equals = pair.find('=');
            const std::string name = pair.substr(0, equals);
            // A pair without '=' has an empty value and is written back as its bare name, without
            // an '=' added.
            std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
            if (name == "clientPassword") {
                value = HIDDEN;
            }
            // Only the first value of a repeated parameter is kept, and an empty name is never
            // stored, but every pair stays in the URL.
            if (!name.empty() && request.query.find(name) == request.query.end()) {
                request.query[name] = value;
            }
            if (!first) {
                request.url.push_back('&');
            }
            first = false;
            request.url += equals == std::string::npos ? name : name + "=" + value;
            start = end + 1;
        }
        if (fragment != std::string::npos) {
            request.url += url.substr(fragment);
        }
    }

    // For example, "h/p?a=sdkconfigxml&clientPassword=x#top" becomes the URL
    // "h/p?a=sdkconfigxml&clientPassword=********#top" with kind "config".
    const auto kind = request.query.find("a");
    if (kind == request.query.end()) {
        request.kind = "download";
    } else if (kind->second == "sdkconfigxml") {
        request.kind = "config";
    } else if (kind->second == "endusercheckin") {
        request.kind = "checkin";
    } else if (kind->second == "enduseractions") {
        request.kind = "action";
    } else {
        request.kind = "other";
    }
    return request;
}

std::string AdRequest::Get(const std::string& name) const
{
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

std::string AdRequest::GetDecoded(const std::string& name) const
{
    // The events show what the app meant; a value the server could not
    // decode either is shown as it was sent.
    const std::string value = Get(name);
    std::string decoded;
    return ToolsText::QueryString::PercentDecode(value, decoded) ? decoded : value;
}

}  // namespace VunaSim
