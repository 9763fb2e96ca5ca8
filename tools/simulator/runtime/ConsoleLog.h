#pragma once
// The device's log on the terminal: the entries at or above a level, each
// distinct entry once, so that a failure the app meets at every check-in
// fills no screen. A user sees the message after the program's name; a
// developer who chose the level (VUNA_LOG_LEVEL) sees each entry's level,
// function and line too. The events log keeps every entry, with its place.

#include <cstddef>
#include <ostream>
#include <set>
#include <string>

#include "vuna/device/DeviceLog.h"

namespace VunaSim {

class ConsoleLog : public VunaDevice::ILogObserver {
public:
    // Watches the device's log from now on; out must outlive this object.
    // showPlace: each entry with its level, function and line.
    ConsoleLog(Osp::Base::LogLevel level, std::ostream& out, bool showPlace = false);
    ~ConsoleLog() override;
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    void OnLogEntry(const VunaDevice::LogEntry& entry) override;

    // Entries not shown again because they were shown before.
    std::size_t GetRepeats() const { return m_repeats; }

private:
    Osp::Base::LogLevel m_level;
    std::ostream& m_out;
    bool m_showPlace;
    std::set<std::string> m_shown;
    std::size_t m_repeats = 0;
};

}  // namespace VunaSim
