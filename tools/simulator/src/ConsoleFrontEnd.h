#pragma once
// Runs the device and carries out the script steps typed on standard input,
// one a line, as they come; a line that is no step or a step that fails is
// reported on standard error and the next one is read. The run ends with the
// input (a last line without a line break still runs).
//
// While neither the device nor the input has anything to do, the front-end
// sleeps on the input: in virtual time the device's timers are no work for
// the loop, and time moves only with a typed `wait`.

#include <csignal>
#include <string>

namespace VunaSim {

class DeviceDriver;
class StepRunner;

class ConsoleFrontEnd {
public:
    // Both must outlive the front-end.
    ConsoleFrontEnd(DeviceDriver& driver, StepRunner& runner) : m_driver(driver), m_runner(runner) {}

    // Until stop is set, the app ends or the input does.
    void Run(const volatile std::sig_atomic_t& stop);

private:
    // Reads what standard input holds into m_pending, waiting up to waitMs
    // for it; false once the input has ended (or cannot be read).
    bool ReadInput(int waitMs);
    // Runs the complete lines of m_pending; with atEnd, the rest as well.
    void RunPendingLines(bool atEnd);
    void RunLine(const std::string& line);

    DeviceDriver& m_driver;
    StepRunner& m_runner;
    std::string m_pending;        // input not yet run: the start of a line
    bool m_skippingLine = false;  // the rest of a line too long to be a step is dropped
    int m_lineNumber = 0;
};

}  // namespace VunaSim
