// Runs an app that is not the sample app (its one form built in code, built
// with tavro_add_app as an app developer builds one) through the device
// runtime's other front-ends: steps typed on standard input, and the page
// served to a browser. The script front-end and the errors a developer meets
// are tried on the installed SDK (tavro.install.apps).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "SimRun.h"
#include "TestClient.h"

namespace VunaSim { namespace {

namespace http = ToolsTest::http;

TEST(AppRunTest, StepsTypedOnStandardInputRunTheAppUntilItsExit)
{
    SimRun run(VUNA_SIM_TEST_APP_PATH);
    // Softkey 0 is the app's Exit: the program ends with it.
    ASSERT_EQ(0, run.RunWithInput("shot first\nform second\nkey softkey0\n", "--clock real")) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(std::string::npos, output.find("vuna-sim-test-app: the app is running against the ad server at"))
        << output;
    // The sample app's step is refused with the reason, and the app runs on.
    EXPECT_NE(std::string::npos,
              output.find("vuna-sim-test-app: form second: `form main|second` switches the sample app's forms"))
        << output;
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/shots/first.png"));
    std::vector<std::string> steps;
    for (const SimEvent& event : run.ReadEvents()) {
        if (event.kind == "step") {
            steps.push_back(event.Get("text"));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"shot first", "key softkey0"}), steps);
}

TEST(AppRunTest, OptionsOfTheSampleAppAreRefusedAndTheHelpListsTheDevicesOnly)
{
    SimRun run(VUNA_SIM_TEST_APP_PATH);
    EXPECT_EQ(2, run.RunWithInput("", "--keyword coffee"));
    EXPECT_NE(std::string::npos,
              run.Output().find("vuna-sim-test-app: --keyword is an option of the sample app (vuna-sim), not of the "
                                "device: this app sets its position, keyword and account in its own code"))
        << run.Output();
    EXPECT_EQ(0, run.RunWithInput("", "--help"));
    const std::string help = run.Output();
    EXPECT_NE(std::string::npos, help.find("usage: vuna-sim-test-app [options]")) << help;
    for (const char* option : {"--browser PORT", "--script FILE", "--shots DIR", "--events FILE", "--stats FILE",
                               "--server URL", "--clock virtual|real", "--screen high|low", "--help"}) {
        EXPECT_NE(std::string::npos, help.find(option)) << option;
    }
    for (const char* sampleOnly : {"--lat", "--keyword", "--client-name", "host checkin", "form main"}) {
        EXPECT_EQ(std::string::npos, help.find(sampleOnly)) << sampleOnly;
    }
}

// The program as a child process whose standard output is read line by line.
class RunningProgram {
public:
    ~RunningProgram()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) {
            close(m_output);
        }
    }

    bool Start(const std::vector<std::string>& args)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(ends[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ends[1]);
        m_output = ends[0];
        return m_pid > 0;
    }

    // The rest of the first line that starts with prefix; "" when none comes within timeoutMs.
    std::string WaitForLine(const std::string& prefix, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t newline;
            while ((newline = m_pending.find('\n')) != std::string::npos) {
                const std::string line = m_pending.substr(0, newline);
                m_pending.erase(0, newline + 1);
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    return line.substr(prefix.size());
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd pfd{m_output, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return std::string();
            }
            char buffer[1024];
            const ssize_t n = read(m_output, buffer, sizeof buffer);
            if (n <= 0) {
                return std::string();
            }
            m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Ctrl-C, then its exit status (-1 when it did not exit by itself).
    int Interrupt()
    {
        kill(m_pid, SIGINT);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_pending;
};

// A GET on the device's page server; the answer's status and body.
http::response<http::string_body> Get(unsigned short port, const std::string& target)
{
    return ToolsTest::Client(port).Get(target);
}

TEST(AppRunTest, TheBrowserGetsTheDevicePageUntilCtrlC)
{
    RunningProgram program;
    ASSERT_TRUE(program.Start({VUNA_SIM_TEST_APP_PATH, "--browser", "0", "--screen", "low"}));
    const std::string url = program.WaitForLine("vuna-sim-test-app: the device is at ", 60000);
    ASSERT_EQ(0u, url.find("http://127.0.0.1:")) << "no address of the page: " << url;
    const unsigned short port = static_cast<unsigned short>(std::stoi(url.substr(std::strlen("http://127.0.0.1:"))));

    // The page's files come from where the build put the device's page.
    const http::response<http::string_body> page = Get(port, "/");
    EXPECT_EQ(http::status::ok, page.result());
    EXPECT_NE(std::string::npos, page.body().find("device.js")) << page.body().substr(0, 200);
    const http::response<http::string_body> screen = Get(port, "/screen.png");
    EXPECT_EQ(http::status::ok, screen.result());
    ASSERT_EQ(0u, screen.body().find("\x89PNG")) << "the screen is a PNG";
    ASSERT_GT(screen.body().size(), 24u);
    const auto byte = [&screen](std::size_t i) { return static_cast<unsigned char>(screen.body()[i]); };
    EXPECT_EQ(240u, (byte(18) << 8) | byte(19)) << "the width of the low-resolution screen";

    EXPECT_EQ(0, program.Interrupt());
}

}}  // namespace VunaSim
