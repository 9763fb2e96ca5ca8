#pragma once
// The reference ad server as a child process (of the simulator, of a test):
// started on a free loopback port with its seeded sample catalog, its
// address read from its first line of output, and stopped (SIGTERM, then
// SIGKILL) when this object goes away. Should the parent die first, the
// kernel sends the server SIGTERM. The one way every driver and test starts
// the server: a private server for the developer tools of this machine, so it
// answers to the simulated device's name for it as well and lists every
// account's reports in /stats (--allow-host DEVICE_SERVER_NAME --open-stats).

#include <sys/types.h>

#include <string>

namespace adserver {

class AdServerProcess {
public:
    // The account of the sample catalog.
    static constexpr const char* SAMPLE_CLIENT = "demo";
    static constexpr const char* SAMPLE_PASSWORD = "demo-secret";
    // The name the simulated device's network resolves to the server it uses.
    static constexpr const char* DEVICE_SERVER_NAME = "ads.tavro.test";

    AdServerProcess() = default;
    ~AdServerProcess();
    AdServerProcess(const AdServerProcess&) = delete;
    AdServerProcess& operator=(const AdServerProcess&) = delete;

    // Runs program with --listen 127.0.0.1:0 --allow-host DEVICE_SERVER_NAME
    // --open-stats --quiet and waits up to
    // timeoutMs for its "listening on URL" line. False with a message when
    // it cannot be started or says nothing in time.
    bool Start(const std::string& program, int timeoutMs, std::string& error);
    const std::string& GetUrl() const { return m_url; }
    void Stop();

    // The URL of a "listening on URL" line, or "" for any other line.
    static std::string UrlOfLine(const std::string& line);

private:
    pid_t m_pid = -1;
    int m_output = -1;  // read end of the child's standard output
    std::string m_url;
};

}  // namespace adserver
