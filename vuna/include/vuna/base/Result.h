#pragma once
// Result codes of the platform. Every operation that can fail returns one of
// these (0 is success) and also records it as the thread's last result.

#include <cstdint>

typedef std::uint32_t result;

#define IsFailed(r) ((r) != E_SUCCESS)

enum : result {
    E_SUCCESS = 0x00000000,
    E_FAILURE = 0x80000000,

    // Argument and state errors.
    E_INVALID_ARG = 0xA0000775,
    E_OUT_OF_RANGE = 0xA0000776,
    E_INVALID_STATE = 0xA0000777,
    E_OBJ_NOT_FOUND = 0xA0000779,
    E_NUM_FORMAT = 0xA000077A,
    E_INVALID_ENCODING = 0xA000077B,
    E_FILE_NOT_FOUND = 0xA000077C,
    E_INVALID_DATA = 0xA000077D,
    E_UNSUPPORTED_FORMAT = 0xA000077E,
    E_MAX_EXCEEDED = 0xA000077F,

    // Network and I/O errors; the messages live in GetErrorMessage.
    E_OUT_OF_MEMORY = 0xA00009C9,
    E_READ_FAILED = 0xA0000788,
    E_TIMEOUT = 0xA0000BB9,
    E_NETWORK_UNAVAILABLE = 0xA0000961,
    E_HOST_UNREACHABLE = 0xA0000709,
    E_INTERNAL_ERROR = 0xA0000B61,
    E_UNKNOWN = 0xA0000C1D,
    E_NO_RESPONSE = 0xA0000964,
    E_CONNECTION_RESET = 0xA0000517,
    E_USER_CANCELED = 0xA000070A,
    E_SERVICE_NOT_ALLOWED = 0xA0000C25,
    E_USER_AGENT_NOT_ALLOWED = 0xA0000C27,
    E_RESOURCE_UNAVAILABLE = 0xA0000AF4,
    E_FIELD_ALREADY_EXISTS = 0xA00009C4,
    E_INVALID_SESSION = 0xA0000784,
    E_INVALID_TRANSACTION = 0xA0000787,
    E_BODY_SIZE_OUT_OF_RANGE = 0xA00009CA,
    E_NOT_CONSTRUCTED = 0xA0000786,
};

// The last result recorded on this thread. Operations returning a pointer or
// a value (DecodeN, StringToUtf8N, GetAt...) report their failure here.
result GetLastResult();
void SetLastResult(result r);

// A short English sentence for a result code ("Attempt to connect timed out.").
// Unknown codes give "Unknown result.".
const char* GetErrorMessage(result r);
