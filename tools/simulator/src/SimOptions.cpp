#include "SimOptions.h"

#include "TextParse.h"

namespace VunaSim {

namespace {

enum class Kind { Text, Latitude, Longitude, Screen, Clock, Port, Flag };

struct OptionRule {
    const char* name;
    Kind kind;
    std::string SimOptions::*text;  // for Kind::Text
};

const OptionRule OPTIONS[] = {
    {"--server", Kind::Text, &SimOptions::serverUrl},
    {"--lat", Kind::Latitude, nullptr},
    {"--lon", Kind::Longitude, nullptr},
    {"--keyword", Kind::Text, &SimOptions::keyword},
    {"--client-name", Kind::Text, &SimOptions::clientName},
    {"--client-password", Kind::Text, &SimOptions::clientPassword},
    {"--app-id", Kind::Text, &SimOptions::appId},
    {"--country", Kind::Text, &SimOptions::countryCode},
    {"--imei", Kind::Text, &SimOptions::imei},
    {"--screen", Kind::Screen, nullptr},
    {"--clock", Kind::Clock, nullptr},
    {"--script", Kind::Text, &SimOptions::scriptPath},
    {"--shots", Kind::Text, &SimOptions::shotsDir},
    {"--events", Kind::Text, &SimOptions::eventsPath},
    {"--stats", Kind::Text, &SimOptions::statsPath},
    {"--adserver", Kind::Text, &SimOptions::adServerPath},
    {"--browser", Kind::Port, nullptr},
    {"--web-dir", Kind::Text, &SimOptions::webDir},
    {"--help", Kind::Flag, nullptr},
};

const OptionRule* FindOption(const std::string& name)
{
    for (const OptionRule& rule : OPTIONS) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

bool Apply(const OptionRule& rule, const std::string& value, SimOptions& options, std::string& error)
{
    const std::string name = rule.name;
    switch (rule.kind) {
    case Kind::Text:
        if (value.empty() && rule.text != &SimOptions::keyword) {
            error = name + " needs a value";
            return false;
        }
        options.*rule.text = value;
        return true;
    case Kind::Latitude:
    case Kind::Longitude: {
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
    return false;
}

}  // namespace

bool SimOptions::Parse(const std::vector<std::string>& args, SimOptions& options, std::string& error)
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
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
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
            value = args[++i];
        }
        if (!Apply(*rule, value, options, error)) {
            return false;
        }
    }
    if (options.browserPort >= 0 && !options.scriptPath.empty()) {
        error = "--browser and --script do not go together: the browser takes the steps";
        return false;
    }
    return true;
}

const char* SimOptions::Usage()
{
    return "usage: vuna-sim [options]\n"
           "Runs the sample app on the simulated Vuna device.\n"
           "  --server URL            ad server address (default: start tavro-adserver on a free port)\n"
           "  --lat DEG, --lon DEG    the user's position (default 39.9526, -75.1652)\n"
           "  --keyword TEXT          search keyword (default lunch,bike,coffee)\n"
           "  --client-name NAME      ad server account (default demo)\n"
           "  --client-password PW    (default demo-secret)\n"
           "  --app-id ID             the app's id (default tavro-sample)\n"
           "  --country CODE          country code (default US)\n"
           "  --imei DIGITS           the device's serial number\n"
           "  --screen high|low       480x800 or 240x400 (default high)\n"
           "  --clock virtual|real    virtual time jumps to the next timer when idle (default real)\n"
           "  --script FILE           run the steps in FILE, then exit; without it, run until Ctrl-C\n"
           "                          and take steps typed on standard input\n"
           "  --shots DIR             where `shot NAME` saves NAME.png (default: current folder)\n"
           "  --events FILE           write what happened as JSON lines\n"
           "  --stats FILE            save the ad server's /stats at the end\n"
           "  --adserver PATH         the tavro-adserver program to start\n"
           "  --browser PORT          show the device in a web browser at http://127.0.0.1:PORT/\n"
           "                          (0: a free port) until Ctrl-C, instead of reading standard input\n"
           "  --web-dir DIR           the page's files (default: the ones in the source tree)\n"
           "Script steps: wait SECONDS | tap banner | tap X Y | tap NAME | key softkey0|softkey1|option\n"
           "  | rotate portrait|landscape | form main|second | host checkin LAT LON KEYWORD\n"
           "  | host persist LAT LON KEYWORD | host persist-timer MS | host stop-persist | shot NAME [CAPTION]\n";
}

}  // namespace VunaSim
