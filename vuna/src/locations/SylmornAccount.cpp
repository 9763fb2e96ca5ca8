/*
 * Reads "Key=value" fields from the extra information a connection was made with. Parse converts
 * the text to UTF-8, finds where each of the three keys begins, sorts those starts, and cuts each
 * value at the ';' before the next field found. The host address is accepted only if the platform
 * Uri reads it with an http or https scheme and a host. ToUtf8 is also used by the request writer.
 */
#include "locations/SylmornAccount.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "vuna/base/StringUtil.h"
#include "vuna/base/Uri.h"

namespace Osp { namespace Locations { namespace Services {

namespace {

const char* const KEYS[] = {"ClientName", "ClientPassword", "HostUrl"};

// Where a field "Key=" begins: at the very start, or right after a ';'.
std::size_t FindField(const std::string& text, const std::string& key)
{
    const std::string marker = key + "=";
    if (text.compare(0, marker.size(), marker) == 0) {
        return 0;
    }
    const std::size_t at = text.find(";" + marker);
    return at == std::string::npos ? std::string::npos : at + 1;
}

bool IsWebAddress(const std::string& address)
{
    Osp::Base::Utility::Uri uri;
    // An address the platform Uri cannot parse is not a web address.
    if (IsFailed(uri.SetUri(Osp::Base::String(address.c_str())))) {
        return false;
    }
    std::string scheme;
    ToUtf8(uri.GetScheme(), scheme);
    // The scheme is lowercased in ASCII only, so "HTTP" and "Https" are accepted.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return (scheme == "http" || scheme == "https") && !uri.GetHost().IsEmpty();
}

}  // namespace

bool ToUtf8(const Osp::Base::String& text, std::string& utf8)
{
    const std::unique_ptr<Osp::Base::ByteBuffer> bytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    if (!bytes) {
        return false;
    }
    // The buffer ends with a zero byte.
    utf8.assign(reinterpret_cast<const char*>(bytes->GetPointer()), static_cast<std::size_t>(bytes->GetLimit() - 1));
    return true;
}

bool SylmornAccount::Parse(const Osp::Base::String& extraInfo, SylmornAccount& account)
{
    std::string text;
    if (!ToUtf8(extraInfo, text)) {
        return false;
    }
    // Each field runs to the start of the next field found, whichever key it has.
    std::vector<std::pair<std::size_t, const char*>> starts;
    for (const char* key : KEYS) {
        const std::size_t at = FindField(text, key);
        if (at != std::string::npos) {
            starts.emplace_back(at, key);
        }
    }
    // Sorting by position lets each field end at the next one, whatever its key.
    std::sort(starts.begin(), starts.end());
    SylmornAccount read;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t valueStart = starts[i].first + std::char_traits<char>::length(starts[i].second) + 1;
        // A value may contain ';': in "ClientPassword=a;b;HostUrl=..." the password is "a;b",
        // because only another key's ";Key=" ends a field.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first - 1 : text.size();
        const std::string value = text.substr(valueStart, end - valueStart);
        const std::string key = starts[i].second;
        if (key == "ClientName") {
            read.clientName = value;
        } else if (key == "ClientPassword") {
            read.clientPassword = value;
        } else {
            read.hostUrl = value;
        }
    }
    // A missing password is allowed and stays empty. Because fields are read into a local, the
    // caller's account is unchanged when parsing fails.
    if (read.clientName.empty() || !IsWebAddress(read.hostUrl)) {
        return false;
    }
    account = std::move(read);
    return true;
}

}}}  // namespace Osp::Locations::Services
