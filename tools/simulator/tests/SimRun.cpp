/*
 * Runs a program under test in a fresh temporary folder and reads back the files it leaves there.
 * Each command goes through the shell from inside that folder, with the events, shots and stats
 * paths given relative to it. Standard output and error are captured together in output.txt. Run
 * and RunWithInput need the constructor to have made the folder; otherwise they record a test
 * failure and return -1. The destructor removes the folder with everything in it.
 */
#include "SimRun.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace VunaSim {

SimRun::SimRun(const std::string& program) : m_program(program)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer receives the
    // folder's name; if it fails, m_folder stays empty and every later run is refused.
    std::string pattern = (std::filesystem::temp_directory_path() / "vuna-sim-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        m_folder = pattern;
    }
}

SimRun::~SimRun()
{
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

int SimRun::Run(const std::string& script, const std::string& extraArgs)
{
    if (m_folder.empty()) {
        ADD_FAILURE() << "no folder for the run";
        return -1;
    }
    std::ofstream(m_folder + "/run.script") << script;
    // Standard input comes from /dev/null, so a program that reads input sees end of file at once
    // instead of waiting.
    return RunCommand("--script run.script " + extraArgs + " < /dev/null");
}

int SimRun::RunWithInput(const std::string& input, const std::string& args)
{
    if (m_folder.empty()) {
        ADD_FAILURE() << "no folder for the run";
        return -1;
    }
    std::ofstream(m_folder + "/input.txt") << input;
    return RunCommand(args + " < input.txt");
}

int SimRun::RunCommand(const std::string& args)
{
    const std::string command = std::string("cd '") + m_folder + "' && '" + m_program +
                                "' --events events.jsonl --shots shots --stats stats.json " + args +
                                " > output.txt 2>&1";
    // Anything but a normal exit, such as a kill by a signal, is returned as -1 rather than as an
    // exit code.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimRun::Output() const
{
    std::ifstream file(m_folder + "/output.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<SimEvent> SimRun::ReadEvents() const
{
    std::vector<SimEvent> events;
    std::ifstream file(m_folder + "/events.jsonl");
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        std::istringstream in(line);
        SimEvent event;
        try {
            boost::property_tree::read_json(in, event.fields);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "events line " << number << " is not JSON: " << line;
            // The bad line is skipped after the failure is recorded, so the lines after it are
            // still read.
            continue;
        }
        // A line without t gets -1 and one without kind gets an empty kind; such lines are still
        // kept.
        event.t = event.fields.get<std::int64_t>("t", -1);
        event.kind = event.fields.get<std::string>("kind", "");
        events.push_back(event);
    }
    return events;
}

boost::property_tree::ptree SimRun::ReadStats() const
{
    boost::property_tree::ptree stats;
    std::ifstream file(m_folder + "/stats.json");
    try {
        boost::property_tree::read_json(file, stats);
    } catch (const std::exception& e) {
        // The tree stays empty on failure, so callers' get calls with defaults return those
        // defaults.
        ADD_FAILURE() << "stats.json is not JSON: " << e.what();
    }
    return stats;
}

}  // namespace VunaSim
