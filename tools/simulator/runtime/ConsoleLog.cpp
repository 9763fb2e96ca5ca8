#include "ConsoleLog.h"

#include "ProgramName.h"
#include "TerminalText.h"

namespace VunaSim {

namespace {

// Entries remembered as shown; past this many, new ones are shown but not
// remembered, so a long run's memory stays bounded.
const std::size_t MAX_REMEMBERED = 1000;

const char* Tag(Osp::Base::LogLevel level)
{
    switch (level) {
    case Osp::Base::LogLevel::Debug:
        return "DEBUG";
    case Osp::Base::LogLevel::Info:
        return "INFO";
    default:
        return "EXCEPTION";
    }
}

}  // namespace

ConsoleLog::ConsoleLog(Osp::Base::LogLevel level, std::ostream& out, bool showPlace)
    : m_level(level), m_out(out), m_showPlace(showPlace)
{
    VunaDevice::DeviceLog::AddObserver(*this);
}

ConsoleLog::~ConsoleLog()
{
    VunaDevice::DeviceLog::RemoveObserver(*this);
}

void ConsoleLog::OnLogEntry(const VunaDevice::LogEntry& entry)
{
    if (entry.level == Osp::Base::LogLevel::None || static_cast<int>(entry.level) < static_cast<int>(m_level)) {
        return;
    }
    std::string message = entry.message;
    if (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    const std::string text = m_showPlace ? std::string("[") + Tag(entry.level) + "] " + entry.function + ":" +
                                               std::to_string(entry.line) + ": " + message
                                         : GetProgramName() + ": " + message;
    if (m_shown.count(text) != 0) {
        ++m_repeats;
        return;
    }
    if (m_shown.size() < MAX_REMEMBERED) {
        m_shown.insert(text);
    }
    // An entry may quote what an ad server or a page sent.
    m_out << EscapeControls(text) << std::endl;
}

}  // namespace VunaSim
