/*
 * Turns the server's command-line arguments into ServerOptions, one argument at a time. Flags only
 * set booleans. Value options take their value after "=" or from the next argument, and each value
 * is checked by range or form. The first bad argument stops parsing and leaves a message in error.
 * A later occurrence of an option overwrites an earlier one, except --allow-host, which adds to a
 * list.
 */
#include "ServerOptions.h"

#include "HostCheck.h"
#include "TestAds.h"

#include <boost/asio/ip/address.hpp>

namespace adserver {
namespace {

// Accepts plain decimal digits only, with no sign or spaces, so "0080" gives 80 and "-1" fails.
// The nine-character cap keeps the largest value, 999999999, inside a 32-bit long. On failure
// value may still hold a partial result.
bool ParseInteger(const std::string& text, long minimum, long maximum, long& value)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= minimum && value <= maximum;
}

// "HOST:PORT" with an IPv4 address, "localhost", or a bracketed IPv6 address.
bool ParseListen(const std::string& text, ServerOptions& options, std::string& error)
{
    // The last colon is taken so that an IPv6 host keeps its own colons: "[::1]:8080" gives host
    // "[::1]" and port "8080". A colon at position 0, as in ":8080", means there is no host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "--listen wants HOST:PORT, for example 127.0.0.1:8080";
        return false;
    }
    std::string host = text.substr(0, colon);
    long port = 0;
    if (!ParseInteger(text.substr(colon + 1), 0, 65535, port)) {
        error = "--listen: the port must be a number from 0 to 65535";
        return false;
    }
    // The brackets are removed so the address is parsed bare; a lone "[" or "]" is left in place
    // and fails the parse.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // localhost becomes the IPv4 loopback literal, so an IP literal is always what gets stored.
    if (host == "localhost") {
        host = "127.0.0.1";
    }
    boost::system::error_code ec;
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, ec);
    if (ec) {
        error = "--listen: " + host + " is not an IP address";
        return false;
    }
    // An address that parses but is not loopback is refused, for example 0.0.0.0.
    if (!address.is_loopback()) {
        error = "--listen: refusing " + host + "; the server only listens on loopback addresses";
        return false;
    }
    // The stored host has no brackets, e.g. "::1".
    options.listenAddress = host;
    options.port = static_cast<unsigned short>(port);
    return true;
}

}  // namespace

const char* ServerOptions::Usage()
{
    return "usage: tavro-adserver [options]\n"
           "  --listen 127.0.0.1:PORT     loopback address to listen on (default 127.0.0.1:0,\n"
           "                              a free port); prints \"listening on http://...\"\n"
           "  --db PATH                   SQLite file (default: a new file in a temporary folder,\n"
           "                              removed at exit)\n"
           "  --campaigns FILE            campaign file (JSON) for a new database, in place of\n"
           "                              the sample catalog (tools/adserver/README.md)\n"
           "  --interval SECONDS          rotation interval of the sample account (default 30)\n"
           "  --client-name NAME          client name of the sample account (default demo)\n"
           "  --client-password PASSWORD  client password of the sample account\n"
           "                              (the campaigns' account: the three above apply when a\n"
           "                              new database is seeded)\n"
           "  --idle-timeout SECONDS      close a kept-alive connection idle this long, or an\n"
           "                              answer not read in this time (default 15)\n"
           "  --header-timeout SECONDS    a new connection's request head must arrive within\n"
           "                              this time, in all (default 10)\n"
           "  --allow-host NAME           answer requests whose Host is NAME (at any port) as well\n"
           "                              as 127.0.0.1, localhost and [::1] at the server's port;\n"
           "                              may be given more than once\n"
           "  --open-stats                /stats without credentials lists every account's\n"
           "                              reports and check-ins (for the developer tools of this\n"
           "                              machine)\n"
           "  --quiet                     no request log on standard error\n"
           "  --help                      this text\n";
}

bool ServerOptions::Parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = name.find('=');
        // Only arguments starting with "--" are split, at the first "=". So
        // "--client-password=a=b" gives the value "a=b", while "-h" is always taken whole.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        // A flag given with "=value", such as "--quiet=1", still sets the flag and ignores the
        // value.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (name == "--open-stats") {
            options.openStats = true;
            continue;
        }
        const bool takesValue = name == "--listen" || name == "--db" || name == "--campaigns" || name == "--interval" ||
                                name == "--client-name" || name == "--client-password" || name == "--idle-timeout" ||
                                name == "--header-timeout" || name == "--allow-host";
        if (!takesValue) {
            error = "unknown option " + name;
            return false;
        }
        // The next argument is taken as the value even when it looks like an option: "--db
        // --quiet" sets the database path to "--quiet".
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        // This holds the parsed number for whichever numeric option matches below.
        long number = 0;
        if (name == "--listen") {
            if (!ParseListen(value, options, error)) {
                return false;
            }
        } else if (name == "--db") {
            if (value.empty()) {
                error = "--db needs a file name";
                return false;
            }
            options.dbPath = value;
        } else if (name == "--campaigns") {
            if (value.empty()) {
                error = "--campaigns needs a file name";
                return false;
            }
            options.campaignsPath = value;
        } else if (name == "--interval") {
            if (!ParseInteger(value, 1, 86400, number)) {
                error = "--interval must be a whole number of seconds from 1 to 86400";
                return false;
            }
            options.sample.intervalSeconds = static_cast<int>(number);
        } else if (name == "--idle-timeout") {
            if (!ParseInteger(value, 1, 3600, number)) {
                error = "--idle-timeout must be a whole number of seconds from 1 to 3600";
                return false;
            }
            options.idleTimeoutSeconds = static_cast<int>(number);
        } else if (name == "--header-timeout") {
            if (!ParseInteger(value, 1, 3600, number)) {
                error = "--header-timeout must be a whole number of seconds from 1 to 3600";
                return false;
            }
            options.headerTimeoutSeconds = static_cast<int>(number);
        } else if (name == "--allow-host") {
            if (!HostCheck::IsHostName(value)) {
                error = "--allow-host wants a host name (letters, digits, '-' and '.'), without a port";
                return false;
            }
            options.allowedHosts.push_back(value);
        } else if (value.empty()) {
            error = name + " must not be empty";
            return false;
        } else if (name == "--client-name") {
            // The sample account may not take the test ads' client name.
            if (value == TestAds::CLIENT_NAME) {
                error = std::string("--client-name: \"") + TestAds::CLIENT_NAME + "\" is the test ads' account";
                return false;
            }
            options.sample.clientName = value;
        } else {
            options.sample.clientPassword = value;
        }
    }
    // Parsing goes on past --help, so a bad later argument still fails. The caller decides what to
    // do with options.help.
    return true;
}

}  // namespace adserver
