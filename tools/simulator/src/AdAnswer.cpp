#include "AdAnswer.h"

#include <cstdio>

namespace VunaSim {

namespace {

// The server puts the type first in the root element, and a configuration
// in its own root; the app reads both by plain text search, and so does this.
const std::string AD_TYPE_OPEN = "<ad type=\"";
const std::string CONFIG_OPEN = "<HalVexQexConfig>";
const std::string CONFIG_CLOSE = "</HalVexQexConfig>";
const std::string RESPONSE_OPEN = "<ilapresponse>";
const std::string RESPONSE_CLOSE = "</ilapresponse>";
const std::string EXPIRY_OPEN = "<expirydate><![CDATA[";
const std::string EXPIRY_CLOSE = "]]></expirydate>";

// The text between open and close, from the first open on; false without both.
bool Between(const std::string& body, const std::string& open, const std::string& close, std::string& text)
{
    const std::size_t start = body.find(open);
    if (start == std::string::npos) {
        return false;
    }
    const std::size_t end = body.find(close, start + open.size());
    if (end == std::string::npos) {
        return false;
    }
    text = body.substr(start + open.size(), end - start - open.size());
    return true;
}

}  // namespace

bool AdAnswer::IsExpired(const std::string& expiryDate, const Osp::Base::DateTime& now)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char rest = 0;
    if (std::sscanf(expiryDate.c_str(), "%d.%d.%d.%d.%d.%d%c", &year, &month, &day, &hour, &minute, &second, &rest) !=
        6) {
        return true;
    }
    Osp::Base::DateTime expiry;
    if (IsFailed(expiry.SetValue(year, month, day, hour, minute, second))) {
        return true;
    }
    return now > expiry;
}

std::string AdAnswer::Kind(const std::string& body, bool complete, const Osp::Base::DateTime& now)
{
    std::string type;
    if (!Between(body, AD_TYPE_OPEN, "\">", type)) {
        std::string ignored;
        return Between(body, CONFIG_OPEN, CONFIG_CLOSE, ignored) ? "config" : "none";
    }
    if (type == "text" || type == "image") {
        return type;
    }
    if (type != "halvex") {
        return "none";
    }
    const std::size_t response = body.find(RESPONSE_OPEN);
    if (response == std::string::npos ||
        (complete && body.find(RESPONSE_CLOSE, response + RESPONSE_OPEN.size()) == std::string::npos)) {
        return "empty";
    }
    std::string expiry;
    if (Between(body, EXPIRY_OPEN, EXPIRY_CLOSE, expiry) ? IsExpired(expiry, now) : complete) {
        return "expired";
    }
    return "halvex";
}

}  // namespace VunaSim
