/*
 * LogCapture records log entries for later checks: it subscribes to DeviceLog on construction and
 * unsubscribes on destruction, so its lifetime bounds what it holds.
 */
#include "vuna/device/DeviceLog.h"

#include <algorithm>

namespace VunaDevice {

LogCapture::LogCapture()
{
    DeviceLog::AddObserver(*this);
}

LogCapture::~LogCapture()
{
    DeviceLog::RemoveObserver(*this);
}

void LogCapture::OnLogEntry(const LogEntry& entry)
{
    m_entries.push_back(entry);
}

bool LogCapture::Contains(const std::string& text) const
{
    // Substring match against any entry's message, whatever its level.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&text](const LogEntry& entry) { return entry.message.find(text) != std::string::npos; });
}

bool LogCapture::Has(Osp::Base::LogLevel level, const std::string& message) const
{
    // Needs the exact level and the whole message: an entry "timeout after 5 s" passes
    // Contains("timeout") but not Has(level, "timeout").
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const LogEntry& entry) { return entry.level == level && entry.message == message; });
}

}  // namespace VunaDevice
