#pragma once
// The device's log on the terminal: the entries at or above a level, each
// distinct entry (the same function, line and message) once, so that a
// failure the app meets at every check-in fills no screen. The events log
// keeps every entry.

#include <cstddef>
#include <ostream>
#include <set>
#include <string>

#include "vuna/device/DeviceLog.h"

namespace VunaSim {

class ConsoleLog : public VunaDevice::ILogObserver {
public:
    // Watches the device's log from now on; out must outlive this object.
    ConsoleLog(Osp::Base::LogLevel level, std::ostream& out);
    ~ConsoleLog() override;
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    void OnLogEntry(const VunaDevice::LogEntry& entry) override;

    // Entries not shown again because they were shown before.
    std::size_t GetRepeats() const { return m_repeats; }

private:
    Osp::Base::LogLevel m_level;
    std::ostream& m_out;
    std::set<std::string> m_shown;
    std::size_t m_repeats = 0;
};

}  // namespace VunaSim
