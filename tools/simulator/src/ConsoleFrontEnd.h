#pragma once
// Runs the device in real time and carries out the script steps typed on
// standard input, one a line, as they come; a line that is no step or a step
// that fails is reported on standard error and the next one is read.

#include <csignal>

namespace VunaSim {

class DeviceDriver;
class StepRunner;

class ConsoleFrontEnd {
public:
    // Both must outlive the front-end.
    ConsoleFrontEnd(DeviceDriver& driver, StepRunner& runner) : m_driver(driver), m_runner(runner) {}

    // Until stop is set or the app ends; the end of the input leaves the
    // device running.
    void Run(const volatile std::sig_atomic_t& stop);

private:
    DeviceDriver& m_driver;
    StepRunner& m_runner;
};

}  // namespace VunaSim
