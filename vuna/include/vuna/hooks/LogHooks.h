#pragma once
// The log's hooks for the device: every entry the platform and the app write
// (whatever the threshold), the threshold above which entries reach standard
// error, and the registered secrets. Part of the device's side of the
// platform: drivers and tests use it, an app never does.

#include <string>

#include "vuna/base/Log.h"

namespace Osp { namespace Hooks {

struct LogEntry {
    Osp::Base::LogLevel level = Osp::Base::LogLevel::Info;
    std::string function;  // full signature of the emitting function
    int line = 0;
    std::string message;  // formatted, secrets redacted
};

// Called on the event thread as each entry is written, in order, from
// inside the writer's call: the observer must not log. It may remove itself
// or another observer during the call. Nothing arrives after RemoveObserver.
class ILogObserver {
public:
    virtual ~ILogObserver() = default;
    virtual void OnLogEntry(const LogEntry& entry) = 0;
};

class LogHooks {
public:
    // Not owned; each added observer is removed by whoever added it.
    static void AddObserver(ILogObserver& observer);
    static void RemoveObserver(ILogObserver& observer);
    // Entries at or above the level reach standard error (see vuna/base/Log.h
    // for the default, which VUNA_LOG_LEVEL sets).
    static void SetThreshold(Osp::Base::LogLevel level);
    // Forgets every secret the app registered (test isolation).
    static void ClearSecrets();

    LogHooks() = delete;
};

}}  // namespace Osp::Hooks
