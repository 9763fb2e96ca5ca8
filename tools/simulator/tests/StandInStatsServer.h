#pragma once
// An ad server's /stats as a hostile or broken one answers it, on the
// shared test server (127.0.0.1) running on the test's io_context: a body
// far larger than any cap, a header and then silence, or an error status.
// It counts what it sent, so a test can tell that the client stopped reading.

#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <string>

#include "TestHttpServer.h"

namespace VunaSim {

class StandInStatsServer {
public:
    enum class Answer { Reports, Huge, HeaderThenSilence, Silence, ServerError };

    // A Reports answer lists two MAP reports and a ROUTE one; a Huge one
    // lists reports until hugeBytes.
    StandInStatsServer(boost::asio::io_context& io, Answer answer, std::size_t hugeBytes = 64 * 1024 * 1024)
        : m_server(OnContext(io))
    {
        m_server.SetHandler(
            [answer, hugeBytes](VunaTest::ServerConnection& connection, const VunaTest::ReceivedRequest&) {
                Respond(connection, answer, hugeBytes);
            });
    }

    std::string GetUrl() const { return m_server.GetAddress(); }
    int GetConnections() const { return m_server.GetAcceptedCount(); }
    std::size_t GetBytesSent()
    {
        std::size_t sent = 0;
        for (int i = 0; i < m_server.GetAcceptedCount(); ++i) {
            sent += m_server.GetConnection(i).GetBytesWritten();
        }
        return sent;
    }
    bool IsWriting()
    {
        for (int i = 0; i < m_server.GetAcceptedCount(); ++i) {
            if (m_server.GetConnection(i).IsWriting()) {
                return true;
            }
        }
        return false;
    }

    static std::string Report(const char* type) { return std::string("{\"actionType\":\"") + type + "\"},"; }

private:
    static VunaTest::TestServerOptions OnContext(boost::asio::io_context& io)
    {
        VunaTest::TestServerOptions options;
        options.context = &io;
        return options;
    }

    static void Respond(VunaTest::ServerConnection& connection, Answer answer, std::size_t hugeBytes)
    {
        switch (answer) {
        case Answer::Reports:
            connection.Send(Whole(200, "[" + Report("MAP") + Report("MAP") + Report("ROUTE") + "]"));
            break;
        case Answer::Huge: {
            std::string chunk;
            for (std::size_t i = 0; i < 64; ++i) {
                chunk += Report("IMPRESSION");
            }
            connection.Send(Head(200, hugeBytes));
            connection.SendRepeated(chunk, hugeBytes);
            break;
        }
        case Answer::HeaderThenSilence:
            connection.Send(Head(200, 1000) + "[" + Report("MAP"));
            break;
        case Answer::Silence:
            break;
        case Answer::ServerError:
            connection.Send(Whole(500, "oops!"));
            break;
        }
    }

    static std::string Head(int status, std::size_t length)
    {
        return "HTTP/1.1 " + std::to_string(status) +
               " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    }
    static std::string Whole(int status, const std::string& body) { return Head(status, body.size()) + body; }

    VunaTest::TestHttpServer m_server;
};

}  // namespace VunaSim
