#pragma once
// The device's log, seen from outside the app: every entry the platform and
// the app write (whatever the threshold), the threshold above which entries
// reach standard error, and the registered secrets.

#include <string>
#include <vector>

#include "vuna/base/Log.h"

namespace VunaDevice {

struct LogEntry {
    Osp::Base::LogLevel level = Osp::Base::LogLevel::Info;
    std::string function;  // full signature of the emitting function
    int line = 0;
    std::string message;  // formatted, secrets redacted
};

// Called on the event thread as each entry is written, in order, from
// inside the writer's call: the observer must not log. Nothing arrives after
// RemoveObserver.
class ILogObserver {
public:
    virtual ~ILogObserver() = default;
    virtual void OnLogEntry(const LogEntry& entry) = 0;
};

class DeviceLog {
public:
    // Not owned; each added observer is removed by whoever added it.
    static void AddObserver(ILogObserver& observer);
    static void RemoveObserver(ILogObserver& observer);

    // Entries at or above the level reach standard error (see vuna/base/Log.h
    // for the default, which VUNA_LOG_LEVEL sets).
    static void SetThreshold(Osp::Base::LogLevel level);
    // Forgets every secret the app registered (test isolation).
    static void ClearSecrets();

    DeviceLog() = delete;
};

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
