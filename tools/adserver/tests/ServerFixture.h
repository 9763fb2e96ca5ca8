#pragma once

// A server on 127.0.0.1 (a free port) over a seeded store, its io_context on a thread of
// its own, stopped at the end of the test.

#include "AdService.h"
#include "HttpServer.h"
#include "SeededStore.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace adserver_test {

class ServerFixture : public ::testing::Test {
protected:
    void StartServer(const adserver::HttpServerSettings& settings = {})
    {
        m_server = std::make_unique<adserver::HttpServer>(m_io, m_service, "127.0.0.1", 0, settings);
        m_service.SetServerAddress(m_server->BaseAddress());
        m_server->Start();
        m_thread = std::thread([this] { m_io.run(); });
    }

    void StopServer()
    {
        if (m_thread.joinable()) {
            boost::asio::post(m_io, [this] { m_server->Stop(); });
            m_thread.join();
        }
    }

    void TearDown() override { StopServer(); }

    // The Host header of the server's own address.
    std::string OwnHost() const { return "127.0.0.1:" + std::to_string(m_server->Port()); }

    SeededStore m_seeded;
    adserver::AdService m_service{*m_seeded.store, "", [] { return SEED_TIME + 60; }};
    boost::asio::io_context m_io;
    std::unique_ptr<adserver::HttpServer> m_server;
    std::thread m_thread;
};

}  // namespace adserver_test
