/*
 * Reads command-line arguments into SimOptions, driven by the OPTIONS table. Each entry gives an
 * option's name and a kind that picks Apply's validation branch. Text and server entries also give
 * the member their value is written to, and a flag marks options only the sample app takes. Parse
 * takes the value from "--name=value" or the next argument, refuses sample-only options under
 * OptionSet::App, hands the value to Apply, and checks options that exclude each other last. Usage
 * builds the matching help text, showing the sample-only options and steps only for
 * OptionSet::Sample.
 */
#include "SimOptions.h"

#include "TextParse.h"

namespace VunaSim {

namespace {

enum class Kind { Text, Server, Latitude, Longitude, Screen, Clock, Port, Flag };

// text is a pointer to a SimOptions string member; Apply writes through it for Kind::Text and
// Kind::Server. Other kinds leave it null and set their own member.
struct OptionRule {
    const char* name;
    Kind kind;
    std::string SimOptions::*text;  // for Kind::Text
    bool sampleOnly;                // the sample app's setting, not the device's
};

// FindOption scans this list and stops at the first exact name, so each name must appear once.
const OptionRule OPTIONS[] = {
    {"--server", Kind::Server, &SimOptions::serverUrl, false},
    {"--lat", Kind::Latitude, nullptr, true},
    {"--lon", Kind::Longitude, nullptr, true},
    {"--keyword", Kind::Text, &SimOptions::keyword, true},
    {"--client-name", Kind::Text, &SimOptions::clientName, true},
    {"--client-password", Kind::Text, &SimOptions::clientPassword, true},
    {"--app-id", Kind::Text, &SimOptions::appId, true},
    {"--country", Kind::Text, &SimOptions::countryCode, true},
    {"--imei", Kind::Text, &SimOptions::imei, false},
    {"--screen", Kind::Screen, nullptr, false},
    {"--clock", Kind::Clock, nullptr, false},
    {"--script", Kind::Text, &SimOptions::scriptPath, false},
    {"--shots", Kind::Text, &SimOptions::shotsDir, false},
    {"--events", Kind::Text, &SimOptions::eventsPath, false},
    {"--stats", Kind::Text, &SimOptions::statsPath, false},
    {"--adserver", Kind::Text, &SimOptions::adServerPath, false},
    {"--browser", Kind::Port, nullptr, false},
    {"--web-dir", Kind::Text, &SimOptions::webDir, false},
    {"--help", Kind::Flag, nullptr, false},
};

// Matches whole names only: "--ser" is unknown and gives nullptr.
const OptionRule* FindOption(const std::string& name)
{
    for (const OptionRule& rule : OPTIONS) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

// The app puts each request's path after the server's address, so the
// address is a scheme and an authority alone: a path would be lost in it, and
// without a scheme the app cannot send anything. A trailing "/" is dropped.
bool CheckServer(std::string& url, std::string& error)
{
    const std::string quoted = "\"" + url + "\"";
    std::size_t start = 0;
    // At most one scheme can match, and start becomes its length, 7 or 8. A start of 0 means
    // neither matched.
    for (const char* scheme : {"http://", "https://"}) {
        if (url.compare(0, std::string(scheme).size(), scheme) == 0) {
            start = std::string(scheme).size();
        }
    }
    if (start == 0) {
        error = "--server takes an address starting with http:// or https:// (such as http://127.0.0.1:8080), not " +
                quoted;
        return false;
    }
    const std::size_t end = url.find_first_of("/?#", start);
    const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string rest = end == std::string::npos ? std::string() : url.substr(end);
    if (!rest.empty() && rest != "/") {
        error = "--server takes the server's address without a path or query (http://HOST[:PORT]): " + quoted +
                " has \"" + rest + "\" after it";
        return false;
    }
    // The port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    const std::size_t colon = authority.rfind(':');
    // "[::1]:8080" has its last colon at index 5 with no ']' after it, so it has a port and the
    // host is "[::1]". In "[::1]" the last colon has a ']' after it, so there is no port and the
    // whole authority is the host.
    const bool hasPort = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    const std::string host = authority.substr(0, hasPort ? colon : std::string::npos);
    int port = 0;
    // A '@' (user info) or a space in the host is refused, as is a port that does not parse or
    // lies outside 1 to 65535.
    if (host.empty() || host.find_first_of("@ ") != std::string::npos ||
        (hasPort && (!ParseInt(authority.substr(colon + 1), port) || port < 1 || port > 65535))) {
        error = "--server: " + quoted + " names no host, or no port from 1 to 65535 after its colon";
        return false;
    }
    url = url.substr(0, end);
    return true;
}

bool Apply(const OptionRule& rule, const std::string& value, SimOptions& options, std::string& error)
{
    const std::string name = rule.name;
    switch (rule.kind) {
    case Kind::Text:
        // --keyword is the one text option that may be empty ("--keyword="), which sets no
        // keyword. Every other text option needs a value.
        if (value.empty() && rule.text != &SimOptions::keyword) {
            error = name + " needs a value";
            return false;
        }
        options.*rule.text = value;
        return true;
    case Kind::Server:
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        // The value is stored first, so CheckServer can trim it in place. When the check fails,
        // serverUrl keeps the unchecked text, but Parse returns false.
        options.*rule.text = value;
        return CheckServer(options.*rule.text, error);
    case Kind::Latitude:
    case Kind::Longitude: {
        // One branch serves both options. The limit is 90 or 180, so the message reads, for
        // example, "--lat takes degrees from -90 to 90".
        const double limit = rule.kind == Kind::Latitude ? 90.0 : 180.0;
        double degrees = 0;
        if (!ParseDouble(value, degrees) || degrees < -limit || degrees > limit) {
            error = name + " takes degrees from " + std::to_string(static_cast<int>(-limit)) + " to " +
                    std::to_string(static_cast<int>(limit)) + ", not \"" + value + "\"";
            return false;
        }
        (rule.kind == Kind::Latitude ? options.latitude : options.longitude) = degrees;
        return true;
    }
    case Kind::Screen:
        if (value == "high" || value == "low") {
            options.screen = value == "high" ? ScreenChoice::High : ScreenChoice::Low;
            return true;
        }
        error = "--screen takes high or low, not \"" + value + "\"";
        return false;
    case Kind::Clock:
        if (value == "virtual" || value == "real") {
            options.clock = value == "virtual" ? ClockChoice::Virtual : ClockChoice::Real;
            return true;
        }
        error = "--clock takes virtual or real, not \"" + value + "\"";
        return false;
    case Kind::Port: {
        int port = 0;
        // 0 is allowed and means any free port. The default of -1 stays apart from it and means no
        // browser.
        if (!ParseInt(value, port) || port < 0 || port > 65535) {
            error = "--browser takes a port from 0 (any free one) to 65535, not \"" + value + "\"";
            return false;
        }
        options.browserPort = port;
        return true;
    }
    case Kind::Flag:
        options.help = true;
        return true;
    }
    // Every kind above returns from its case, so this is reached only by a kind with no case.
    return false;
}

}  // namespace

bool SimOptions::Parse(const std::vector<std::string>& args, SimOptions& options, std::string& error, OptionSet set)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        const std::size_t equals = name.find('=');
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
            hasInlineValue = true;
        }
        const OptionRule* rule = FindOption(name);
        if (rule == nullptr) {
            // The message quotes the argument as given, including any "=value".
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
        // This refusal comes before any value is taken, so the sample app's options never reach
        // Apply under OptionSet::App.
        if (rule->sampleOnly && set == OptionSet::App) {
            error = name + " is an option of the sample app (vuna-sim), not of the device: this app sets its "
                           "position, keyword and account in its own code";
            return false;
        }
        // A flag never consumes the next argument, and a flag written with "=" is refused.
        if (rule->kind == Kind::Flag) {
            if (hasInlineValue) {
                error = name + " takes no value";
                return false;
            }
        } else if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--imei --help" sets imei to
            // "--help".
            value = args[++i];
        }
        // Parsing stops at the first bad value. Options applied before it stay changed in options.
        if (!Apply(*rule, value, options, error)) {
            return false;
        }
    }
    // This check runs after the loop, so it holds whatever order the two options came in. A
    // browserPort of 0 or more means --browser was given.
    if (options.browserPort >= 0 && !options.scriptPath.empty()) {
        error = "--browser and --script do not go together: the browser takes the steps";
        return false;
    }
    return true;
}

std::string SimOptions::Usage(const std::string& program, OptionSet set)
{
    // Sample adds the sample app's option block and the form and host steps, and it ends the
    // --server line differently.
    const bool sample = set == OptionSet::Sample;
    std::string text = "usage: " + program + " [options]\n";
    text +=
        sample ? "Runs the sample app on the simulated Vuna device.\n" : "Runs the app on the simulated Vuna device.\n";
    text += "  --server URL            the ad server, http://HOST[:PORT] or https://HOST[:PORT] (default:\n"
            "                          start tavro-adserver on a free port with its test ads";
    text += sample ? ")\n" : "; the device resolves ads.tavro.test to it, or to URL when given)\n";
    if (sample) {
        text += "  --lat DEG, --lon DEG    the user's position (default 39.9526, -75.1652)\n"
                "  --keyword TEXT          search keyword (default lunch,bike,coffee)\n"
                "  --client-name NAME      ad server account (default demo)\n"
                "  --client-password PW    (default demo-secret)\n"
                "  --app-id ID             the app's id (default tavro-sample)\n"
                "  --country CODE          country code (default US)\n";
    }
    text += "  --imei DIGITS           the device's serial number\n"
            "  --screen high|low       480x800 or 240x400 (default high)\n"
            "  --clock virtual|real    virtual time jumps to the next timer when idle (default real)\n"
            "  --script FILE           run the steps in FILE, then exit; without it, take steps typed on\n"
            "                          standard input until it ends (Ctrl-D) or Ctrl-C\n"
            "  --shots DIR             where `shot NAME` saves NAME.png (default: current folder)\n"
            "  --events FILE           write what happened as JSON lines\n"
            "  --stats FILE            save the ad server's /stats at the end\n"
            "  --adserver PATH         the tavro-adserver program to start\n"
            "  --browser PORT          show the device in a web browser at http://127.0.0.1:PORT/\n"
            "                          (0: a free port) until Ctrl-C, instead of reading standard input\n"
            "  --web-dir DIR           the page's files\n"
            "  --help                  this text\n"
            "Script steps: wait SECONDS | tap banner | tap X Y | tap NAME | drag X1 Y1 X2 Y2 | double X Y\n"
            "  | key softkey0|softkey1|option | gps LAT LON | rotate portrait|landscape | shot NAME [CAPTION]\n";
    if (sample) {
        text += "  | form main|second | host checkin LAT LON KEYWORD | host persist LAT LON KEYWORD\n"
                "  | host persist-timer MS | host stop-persist | host release\n";
    }
    return text;
}

}  // namespace VunaSim
