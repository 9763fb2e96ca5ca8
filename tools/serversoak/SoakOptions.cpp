/*
 * Reads the soak tool's options as name and value pairs into SoakOptions, checking each value as
 * it goes. It then fills the defaults that depend on other options: the Host header from the port,
 * and the stats path from the probe path. ParseNumber does strict whole-string integer parsing
 * within a range. SplitCommas breaks up the --loads list, and Usage is the help text that matches
 * these checks.
 */
#include "SoakOptions.h"

#include <charconv>

namespace serversoak {
namespace {

bool ParseNumber(const std::string& text, long minimum, long maximum, long& value)
{
    // from_chars takes no sign '+' or spaces, the whole text must be consumed, and an out-of-range
    // number gives an error code, so "12x", " 5" and a huge value are all refused.
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && read.ec == std::errc() && read.ptr == text.data() + text.size() && value >= minimum &&
           value <= maximum;
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the last piece after the final comma be read; empty pieces are skipped, so
    // "a,,b," gives {"a", "b"} and "" gives nothing.
    while (start <= text.size()) {
        // A missing comma yields npos, clamped to the end of the text.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

const char* SoakOptions::Usage()
{
    return "usage: tavro-serversoak --port PORT [options]\n"
           "Runs loads against a server on 127.0.0.1:PORT while a behaving client asks for PATH\n"
           "every 50 ms on a fresh connection, and prints its answer times and the server's memory.\n"
           "  --host HOST            Host header (default 127.0.0.1:PORT)\n"
           "  --probe PATH           what the behaving client asks for (default /)\n"
           "  --stats PATH           what the stats flood asks for without reading (default: the probe)\n"
           "  --route-client N:P     account for the route flood (POST /openls); without it no route flood\n"
           "  --prefill PATH         asked for --prefill-count N times before the loads (reports)\n"
           "  --pid PID              the server's process: its resident memory is sampled\n"
           "  --seconds N            length of each load (default 10)\n"
           "  --connections N        connections each load holds (default 100)\n"
           "  --loads A,B            of keepalive, slowheaders, statsflood, routeflood (default all)\n";
}

bool SoakOptions::Parse(const std::vector<std::string>& args, SoakOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Every option takes a value, so a name at the end of the list is an error.
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        long number = 0;
        // A known name with a bad value falls through to the last branch, so it gets the same
        // message as an unknown option.
        if (name == "--port" && ParseNumber(value, 1, 65535, number)) {
            options.port = static_cast<unsigned short>(number);
        } else if (name == "--host" && !value.empty()) {
            options.host = value;
        } else if (name == "--probe" && !value.empty() && value[0] == '/') {
            options.probePath = value;
        } else if (name == "--stats" && !value.empty() && value[0] == '/') {
            options.statsPath = value;
        } else if (name == "--route-client" && value.find(':') != std::string::npos) {
            options.routeClient = value;
        } else if (name == "--prefill" && !value.empty() && value[0] == '/') {
            options.prefillPath = value;
        } else if (name == "--prefill-count" && ParseNumber(value, 0, 100000, number)) {
            options.prefillCount = static_cast<int>(number);
        } else if (name == "--pid" && ParseNumber(value, 1, 1 << 30, number)) {
            options.pid = static_cast<int>(number);
        } else if (name == "--seconds" && ParseNumber(value, 1, 3600, number)) {
            options.seconds = static_cast<int>(number);
        } else if (name == "--connections" && ParseNumber(value, 1, 900, number)) {
            options.connections = static_cast<int>(number);
        } else if (name == "--loads") {
            // Load names are not checked here, and an empty value gives an empty list.
            options.loads = SplitCommas(value);
        } else {
            error = "unknown option or bad value: " + name + " " + value;
            return false;
        }
    }
    // --port accepts only 1..65535, so 0 here means no --port was given.
    if (options.port == 0) {
        error = "--port is needed";
        return false;
    }
    if (options.host.empty()) {
        options.host = "127.0.0.1:" + std::to_string(options.port);
    }
    if (options.statsPath.empty()) {
        // Done after the loop so that --stats follows --probe whichever order they are given in.
        options.statsPath = options.probePath;
    }
    return true;
}

}  // namespace serversoak
