/*
 * Formats printf-style entries, masks every registered secret, gives each entry to the registered
 * observers and writes the entries at or above the threshold to stderr. Log and LogHooks share one
 * LogState that is never destroyed. The threshold is read from VUNA_LOG_LEVEL on the first
 * GetThreshold call, unless LogHooks::SetThreshold has fixed it before then. Observers receive
 * every entry, including those filtered out by level, but only after redaction.
 */
#include "vuna/base/Log.h"

#include "vuna/hooks/LogHooks.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <strings.h>
#include <vector>

namespace Osp { namespace Base {

namespace {

// Every secret becomes the same eight characters, whatever its length.
const char* const MASK = "********";

// Function-local statics: entries may be written while other static objects
// are still being built or already gone.
struct LogState {
    // This flag tells "not read yet" apart from a threshold set explicitly, so that a threshold
    // set through the hooks is never overwritten by the environment.
    bool thresholdKnown = false;
    LogLevel threshold = LogLevel::Info;
    // Being a set, it stores a repeated AddSecret only once.
    std::set<std::string> secrets;
    // An observer must be removed before it is destroyed, because Write calls through these
    // pointers.
    std::vector<Osp::Hooks::ILogObserver*> observers;  // not owned
};

LogState& State()
{
    static LogState* pState = new LogState();  // never destroyed: logging may run during exit
    return *pState;
}

LogLevel ThresholdFromEnvironment()
{
    // The comparisons ignore case; an unset variable, "info" or any other unrecognised value gives
    // Info.
    const char* value = std::getenv("VUNA_LOG_LEVEL");
    if (value == nullptr) {
        return LogLevel::Info;
    }
    if (strcasecmp(value, "debug") == 0) {
        return LogLevel::Debug;
    }
    if (strcasecmp(value, "exception") == 0) {
        return LogLevel::Exception;
    }
    if (strcasecmp(value, "none") == 0) {
        return LogLevel::None;
    }
    return LogLevel::Info;
}

const char* Tag(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Exception:
        return "EXCEPTION";
    case LogLevel::None:
        break;
    }
    return "NONE";
}

// The form a secret takes inside a URL query: unreserved bytes stay, every
// other byte becomes %XX.
std::string PercentEncode(const std::string& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The byte is passed as unsigned char, because isalnum is undefined for negative char
        // values. For example, "a b" becomes "a%20b".
        if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            // The high nibble comes first, so the byte 0x2F becomes "%2F".
            out.push_back(HEX[u >> 4]);
            out.push_back(HEX[u & 0x0F]);
        }
    }
    return out;
}

void ReplaceAll(std::string& text, const std::string& what)
{
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), MASK);
        // The search goes on after the inserted mask; otherwise a secret found inside the mask
        // itself, such as "*", would be matched again and again.
        at += std::char_traits<char>::length(MASK);
    }
}

std::string FormatMessage(const char* format, va_list args)
{
    va_list measure;
    // The first vsnprintf call uses up a va_list, so the measurement runs on a copy and args stays
    // usable for the real write.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        // Better the raw format than nothing at all.
        return format;
    }
    // One extra character holds the terminating zero that vsnprintf writes; the resize then drops
    // it.
    std::string message(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&message[0], message.size(), format, args);
    message.resize(static_cast<std::size_t>(length));
    return message;
}

}  // namespace

void Log::Write(LogLevel level, const char* function, int line, const char* format, ...)
{
    // The logger never throws: a lost entry is better than a lost program.
    std::string formatted;
    va_list args;
    va_start(args, format);
    try {
        // A null format gives an empty message, and a failed allocation leaves the message empty
        // rather than throwing.
        formatted = format != nullptr ? FormatMessage(format, args) : std::string();
    } catch (...) {
    }
    // va_end stays outside the try block, so it pairs with va_start even when formatting threw.
    va_end(args);

    try {
        const std::string message = Redact(formatted);
        Osp::Hooks::LogEntry entry;
        entry.level = level;
        entry.function = function != nullptr ? function : "";
        entry.line = line;
        entry.message = message;
        // Copied: an observer may remove itself (or another) while it is told.
        const std::vector<Osp::Hooks::ILogObserver*> observers = State().observers;
        for (Osp::Hooks::ILogObserver* pObserver : observers) {
            pObserver->OnLogEntry(entry);
        }

        // The comparison uses the integer order of the levels. Entries at level None reach the
        // observers but are never printed.
        if (level == LogLevel::None || static_cast<int>(level) < static_cast<int>(GetThreshold())) {
            return;
        }
        std::string shown = message;
        // Only one trailing newline is dropped, because the printed line adds its own.
        if (!shown.empty() && shown.back() == '\n') {
            shown.pop_back();
        }
        // For example, this produces "[INFO] Load:42: done" followed by a newline.
        const std::string text =
            std::string("[") + Tag(level) + "] " + entry.function + ":" + std::to_string(line) + ": " + shown + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    } catch (...) {
    }
}

LogLevel Log::GetThreshold()
{
    LogState& state = State();
    if (!state.thresholdKnown) {
        state.threshold = ThresholdFromEnvironment();
        state.thresholdKnown = true;
    }
    return state.threshold;
}

void Log::AddSecret(const std::string& secret)
{
    // An empty secret would match at every position, so it is ignored.
    if (!secret.empty()) {
        State().secrets.insert(secret);
    }
}

void Log::RemoveSecret(const std::string& secret)
{
    State().secrets.erase(secret);
}

std::string Log::Redact(const std::string& text)
{
    const std::set<std::string>& secrets = State().secrets;
    if (secrets.empty()) {
        return text;
    }
    // Each secret is searched both as given and percent-encoded; the encoded form is added only
    // when it differs.
    std::vector<std::string> forms;
    for (const std::string& secret : secrets) {
        forms.push_back(secret);
        const std::string encoded = PercentEncode(secret);
        if (encoded != secret) {
            forms.push_back(encoded);
        }
    }
    // Longest first, so that a secret holding a shorter one is hidden whole.
    std::stable_sort(forms.begin(), forms.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string redacted = text;
    for (const std::string& form : forms) {
        ReplaceAll(redacted, form);
    }
    return redacted;
}

}}  // namespace Osp::Base

namespace Osp { namespace Hooks {

using Osp::Base::LogLevel;
using Osp::Base::State;

void LogHooks::SetThreshold(LogLevel level)
{
    // From here on the environment is never consulted.
    State().threshold = level;
    State().thresholdKnown = true;
}

void LogHooks::ClearSecrets()
{
    State().secrets.clear();
}

void LogHooks::AddObserver(ILogObserver& observer)
{
    // Adding the same observer twice makes it receive each entry twice.
    State().observers.push_back(&observer);
}

void LogHooks::RemoveObserver(ILogObserver& observer)
{
    std::vector<ILogObserver*>& observers = State().observers;
    // std::remove removes every copy of the pointer, so a single call undoes any number of
    // AddObserver calls.
    observers.erase(std::remove(observers.begin(), observers.end(), &observer), observers.end());
}

}}  // namespace Osp::Hooks
