#include "StatsClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <exception>

namespace VunaSim {

namespace {

const auto STATS_TIMEOUT = std::chrono::seconds(3);

bool SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& error)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        error = "the statistics need an http:// server address, not " + url;
        return false;
    }
    std::string authority = url.substr(scheme.size());
    authority = authority.substr(0, authority.find('/'));
    const std::size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (host.empty() || port.empty()) {
        error = "no host in the server address " + url;
        return false;
    }
    return true;
}

}  // namespace

bool StatsClient::Fetch(const std::string& serverUrl, std::string& body, std::string& error)
{
    namespace beast = boost::beast;
    namespace http = beast::http;
    std::string host;
    std::string port;
    if (!SplitUrl(serverUrl, host, port, error)) {
        return false;
    }
    try {
        boost::asio::io_context io;
        boost::asio::ip::tcp::resolver resolver(io);
        const auto endpoints = resolver.resolve(host, port);
        beast::tcp_stream stream(io);
        http::request<http::empty_body> request(http::verb::get, "/stats", 11);
        request.set(http::field::host, host + ":" + port);
        request.set(http::field::connection, "close");
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        beast::error_code failure;

        // Each step has its own time limit, so a server that stalls ends the wait.
        stream.expires_after(STATS_TIMEOUT);
        stream.async_connect(endpoints, [&](beast::error_code ec, const boost::asio::ip::tcp::endpoint&) {
            if (ec) {
                failure = ec;
                return;
            }
            stream.expires_after(STATS_TIMEOUT);
            http::async_write(stream, request, [&](beast::error_code writeEc, std::size_t) {
                if (writeEc) {
                    failure = writeEc;
                    return;
                }
                stream.expires_after(STATS_TIMEOUT);
                http::async_read(stream, buffer, response,
                                 [&](beast::error_code readEc, std::size_t) { failure = readEc; });
            });
        });
        io.run();
        if (failure) {
            error = "fetching the server's statistics failed: " + failure.message();
            return false;
        }
        if (response.result_int() != 200) {
            error = "the server answered /stats with " + std::to_string(response.result_int());
            return false;
        }
        body = response.body();
        return true;
    } catch (const std::exception& e) {
        error = std::string("fetching the server's statistics failed: ") + e.what();
        return false;
    }
}

std::map<std::string, int> StatsClient::CountReports(const std::string& body)
{
    // The server writes each report's type as "actionType":"NAME"; action
    // names hold no quote or backslash, so no JSON decoding is needed.
    static const std::string KEY = "\"actionType\":\"";
    std::map<std::string, int> counts;
    for (std::size_t at = body.find(KEY); at != std::string::npos; at = body.find(KEY, at)) {
        at += KEY.size();
        const std::size_t end = body.find('"', at);
        if (end == std::string::npos) {
            break;
        }
        ++counts[body.substr(at, end - at)];
    }
    return counts;
}

}  // namespace VunaSim
