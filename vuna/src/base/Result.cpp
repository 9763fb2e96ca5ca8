/*
 * Keeps a last result for each thread and maps each result code to a fixed English sentence.
 * GetLastResult and SetLastResult only read and write the variable of the calling thread, so the
 * result seen after an operation is the one recorded by the most recent operation on that same
 * thread. A new thread starts out with E_SUCCESS.
 */
#include "vuna/base/Result.h"

namespace {

// Each thread keeps its own, so a failure seen on the event thread is never
// overwritten by work elsewhere.
thread_local result t_lastResult = E_SUCCESS;

}  // namespace

result GetLastResult()
{
    // This reports only what the latest call on this thread recorded, not a failure from an
    // earlier call, which a later success overwrites.
    return t_lastResult;
}

void SetLastResult(result r)
{
    t_lastResult = r;
}

// The returned text is a string literal with static storage, so it stays valid for the whole
// program and must not be freed. The result is never null.
const char* GetErrorMessage(result r)
{
    switch (r) {
    case E_SUCCESS:
        return "Success.";
    case E_FAILURE:
        return "A failure occurred.";
    case E_INVALID_ARG:
        return "A specified input parameter is invalid.";
    case E_OUT_OF_RANGE:
        return "A specified index or value is out of range.";
    case E_INVALID_STATE:
        return "The object is not in a state that allows this operation.";
    case E_OBJ_NOT_FOUND:
        return "The specified object was not found.";
    case E_NUM_FORMAT:
        return "The text is not a valid number.";
    case E_INVALID_ENCODING:
        return "The text is not validly encoded.";
    case E_FILE_NOT_FOUND:
        return "The specified file was not found.";
    case E_INVALID_DATA:
        return "The data is invalid.";
    case E_UNSUPPORTED_FORMAT:
        return "The data format is not supported.";
    case E_MAX_EXCEEDED:
        return "A maximum size or count was exceeded.";
    case E_OUT_OF_MEMORY:
        return "Insufficient memory.";
    case E_READ_FAILED:
        return "Failed to read data.";
    case E_TIMEOUT:
        return "Attempt to connect timed out.";
    case E_NETWORK_UNAVAILABLE:
        return "Network is unavailable.";
    case E_HOST_UNREACHABLE:
        return "The network cannot be reached from this host at this time.";
    case E_INTERNAL_ERROR:
        return "An internal error occurred.";
    case E_UNKNOWN:
        return "An unknown error occurred.";
    case E_NO_RESPONSE:
        return "There was no response.";
    case E_CONNECTION_RESET:
        return "The network connection has been reset.";
    case E_USER_CANCELED:
        return "The HTTP user canceled.";
    case E_SERVICE_NOT_ALLOWED:
        return "The service is not allowed.";
    case E_USER_AGENT_NOT_ALLOWED:
        return "The UserAgent is not allowed.";
    case E_RESOURCE_UNAVAILABLE:
        return "The network resource is unavailable.";
    case E_FIELD_ALREADY_EXISTS:
        return "The specified field name already exists.";
    case E_INVALID_SESSION:
        return "Invalid session handle.";
    case E_INVALID_TRANSACTION:
        return "The transaction handle is invalid.";
    case E_BODY_SIZE_OUT_OF_RANGE:
        return "The submitted body size is out of range.";
    case E_NOT_CONSTRUCTED:
        return "This instance has not been constructed yet.";
    }
    // Any value not listed in the switch, including a code made up by the caller, ends up here.
    return "Unknown result.";
}
