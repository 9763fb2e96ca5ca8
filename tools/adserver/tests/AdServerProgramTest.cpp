// Runs the tavro-adserver executable itself: its command line, its one stdout line, and its
// exit on a signal.
#include "AdStore.h"
#include "ClientReader.h"
#include "TemporaryFolder.h"
#include "TestClient.h"
#include "TestRequests.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace adserver { namespace {

using namespace adserver_test;

// Every wait below is for an event (a line, the end of output) and has a ten-second bound
// only so that a broken server fails the test instead of hanging it.
constexpr int BOUND_MS = 10000;

class Program {
public:
    Program(const std::vector<std::string>& args, const std::string& tmpdir)
    {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);

        std::vector<std::string> argStore = {ADSERVER_PROGRAM};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> envStore = {"TMPDIR=" + tmpdir};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) {
                envStore.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : envStore) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        const int rc = posix_spawn(&m_pid, ADSERVER_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (rc != 0) {
            m_pid = -1;
            throw std::runtime_error("cannot start the server program");
        }
    }

    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
        close(m_err);
    }

    // The first line on standard output, or "" if the output ends first.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (Readable(m_out) && read(m_out, &c, 1) == 1) {
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
        return "";
    }

    // Waits for the program to end; its exit code, or -1 if it did not end within the bound
    // or ended by a signal.
    int WaitForExit()
    {
        m_errText += Drain(m_err);
        Drain(m_out);
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) {
            return -1;
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Signal(int number) { kill(m_pid, number); }
    const std::string& ErrorText() const { return m_errText; }

private:
    static bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, BOUND_MS) == 1;
    }

    // Reads until the writer closes (the program has exited).
    std::string Drain(int fd)
    {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while (Readable(fd) && (n = read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        if (n != 0) {
            kill(m_pid, SIGKILL);  // did not end within the bound
        }
        return text;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_errText;
};

unsigned short PortOf(const std::string& line)
{
    std::smatch match;
    static const std::regex pattern("^listening on http://127\\.0\\.0\\.1:([0-9]+)$");
    if (!std::regex_match(line, match, pattern)) {
        return 0;
    }
    return static_cast<unsigned short>(std::stoi(match[1]));
}

TEST(AdServerProgramTest, ServesUntilSignalledAndKeepsItsDatabase)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        TemporaryFolder folder("adserver-program");
        const std::string db = folder.Path() + "/ads.sqlite";
        {
            Program program({"--listen", "127.0.0.1:0", "--db", db, "--quiet"}, folder.Path());
            const std::string line = program.ReadLine();
            const unsigned short port = PortOf(line);
            ASSERT_NE(port, 0) << line;
            Client client(port);
            EXPECT_EQ(ClientReader::ConfigInterval(client.Get(ConfigTarget()).body()), "30");
            program.Signal(signalNumber);
            EXPECT_EQ(program.WaitForExit(), 0) << program.ErrorText();
        }
        AdStore store(db);
        EXPECT_TRUE(store.FindAccount("demo", "demo-secret").has_value());
        EXPECT_EQ(store.RequestCount("config"), 1);
    }
}

TEST(AdServerProgramTest, AccountOptionsSeedANewDatabase)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--client-name", "alice", "--client-password=s3cret", "--interval", "45", "--quiet"},
                    folder.Path());
    const unsigned short port = PortOf(program.ReadLine());
    ASSERT_NE(port, 0);
    Client client(port);
    EXPECT_EQ(ClientReader::ConfigInterval(client.Get(ConfigTarget({"alice", "s3cret"})).body()), "45");
    EXPECT_EQ(client.Get(ConfigTarget()).result_int(), 403);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST(AdServerProgramTest, DefaultDatabaseLivesInATemporaryFolderRemovedAtExit)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--quiet"}, folder.Path());
    ASSERT_NE(PortOf(program.ReadLine()), 0);
    bool created = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        created = created || entry.path().filename().string().rfind("tavro-adserver-", 0) == 0;
    }
    EXPECT_TRUE(created);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(AdServerProgramTest, RefusesBadCommandLines)
{
    TemporaryFolder folder("adserver-program");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--listen", "0.0.0.0:8080"}, "loopback"},
        {{"--interval", "soon"}, "--interval"},
        {{"--db", "/nonexistent-folder/x/ads.sqlite", "--quiet"}, "cannot open database"},
    };
    for (const Case& c : cases) {
        Program program(c.args, folder.Path());
        EXPECT_EQ(program.ReadLine(), "");
        EXPECT_NE(program.WaitForExit(), 0);
        EXPECT_NE(program.ErrorText().find(c.message), std::string::npos) << program.ErrorText();
    }
}

TEST(AdServerProgramTest, HelpPrintsUsage)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--help"}, folder.Path());
    EXPECT_EQ(program.ReadLine().rfind("usage: tavro-adserver", 0), 0u);
    EXPECT_EQ(program.WaitForExit(), 0);
}

}}  // namespace adserver
