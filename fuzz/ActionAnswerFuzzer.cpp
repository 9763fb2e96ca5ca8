// An arbitrary answer to an action report, handed to the action handler as
// its transaction hands over the body. The handler only looks for the end
// user's id: it logs the failure message when there is none, and nothing
// else, and its engine stays as it was (no transaction, no session). The same
// bytes sent back as the id of a well-formed answer must be read as that id.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "QEXActionHandler.h"
#include "QEXUtil.h"
#include "vuna/base/Log.h"

namespace {

using Osp::Base::LogCapture;
using Osp::Base::LogEntry;
using Osp::Base::LogLevel;

const char* const FAILURE_MESSAGE = "***** Failure Response Message *****";
const char* const ID_ELEMENT = "enduserid";

// How the handler took the answer: whether it logged the failure. Anything
// else it logs, or a change to its engine, breaks a check.
bool LoggedFailure(const std::string& answer)
{
    Tavro::QEXActionHandler handler;
    LogCapture capture;
    handler.TransactionDataReceived(nullptr, answer);
    Require(capture.Entries().size() <= 1, "the handler logged more than one line for one answer");
    bool failure = false;
    for (const LogEntry& entry : capture.Entries()) {
        Require(entry.level == LogLevel::Info && entry.message == FAILURE_MESSAGE,
                "the handler logged something other than the failure message");
        failure = true;
    }
    Require(!handler.GetCurrentTransaction() && !handler.IsConnectionReady(),
            "reading an answer started a transaction or a session");
    return failure;
}

// The text as the content of a CDATA section: up to its first "]]>", which
// would end the section.
std::string AsCdataContent(const std::string& text)
{
    return text.substr(0, text.find("]]>"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The failure line goes to the capture only, not to the fuzzer's log.
    static const bool quiet = (Osp::Base::Log::SetThreshold(LogLevel::None), true);
    (void)quiet;

    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::string id = Tavro::QEXUtil::GetHalvexAdNodeDataFromXML(answer, ID_ELEMENT);
    Require(answer.find(id) != std::string::npos, "the id is not a piece of the answer");
    Require(LoggedFailure(answer) == id.empty(), "the failure was logged for an answer with an id, or not without one");

    // The server's usual answer, with the input as the id.
    const std::string sentId = AsCdataContent(answer);
    const std::string wellFormed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<enduseractions><enduserid><![CDATA[" +
                                   sentId + "]]></enduserid></enduseractions>";
    Require(Tavro::QEXUtil::GetHalvexAdNodeDataFromXML(wellFormed, ID_ELEMENT) == sentId,
            "the id of a well-formed answer is not read as sent");
    Require(LoggedFailure(wellFormed) == sentId.empty(), "a well-formed answer was judged wrongly");
    return 0;
}
