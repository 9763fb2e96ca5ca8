#pragma once
// The device's log, seen from outside the app: every entry the platform and
// the app write (whatever the threshold), the threshold above which entries
// reach standard error, and the registered secrets.

#include <string>
#include <vector>

#include "vuna/base/Log.h"
#include "vuna/hooks/LogHooks.h"

namespace VunaDevice {

// See vuna/hooks/LogHooks.h for when an observer is called.
using LogEntry = Osp::Hooks::LogEntry;
using ILogObserver = Osp::Hooks::ILogObserver;
using DeviceLog = Osp::Hooks::LogHooks;

// Collects every entry written while it lives (nested captures each see all
// entries).
class LogCapture : public ILogObserver {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void OnLogEntry(const LogEntry& entry) override;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    // True when some entry's message contains text.
    bool Contains(const std::string& text) const;
    // True when some entry at exactly this level has this exact message.
    bool Has(Osp::Base::LogLevel level, const std::string& message) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<LogEntry> m_entries;
};

}  // namespace VunaDevice
