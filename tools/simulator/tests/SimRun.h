#pragma once
// Runs vuna-sim (or another program of the device: an app's) in a folder of
// its own and reads back what it wrote: its exit status, its output and its
// events.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace VunaSim {

struct SimEvent {
    std::int64_t t = 0;
    std::string kind;
    boost::property_tree::ptree fields;

    std::string Get(const std::string& name) const { return fields.get<std::string>(name, ""); }
};

class SimRun {
public:
    // Makes the folder; program: the device's program to run.
    explicit SimRun(const std::string& program = VUNA_SIM_PATH);
    ~SimRun();  // removes it
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;

    // Writes script to run.script, runs vuna-sim with --script, --events,
    // --shots and --stats in the folder plus extraArgs; returns its exit status.
    int Run(const std::string& script, const std::string& extraArgs);
    // Runs the program with args (--events, --shots and --stats in the folder
    // added), input as its standard input; returns its exit status.
    int RunWithInput(const std::string& input, const std::string& args);

    const std::string& Folder() const { return m_folder; }
    std::string Output() const;  // standard output and error together
    // Every line of the events file; a line that is not JSON fails the test.
    std::vector<SimEvent> ReadEvents() const;
    // The server's statistics saved at the end.
    boost::property_tree::ptree ReadStats() const;

private:
    int RunCommand(const std::string& args);

    std::string m_program;
    std::string m_folder;
};

}  // namespace VunaSim
