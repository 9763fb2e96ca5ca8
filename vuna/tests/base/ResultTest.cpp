/*
 * Tests the text GetErrorMessage gives for result codes and the per-thread last-result slot.
 * Network codes must map to fixed sentences. Every other code checked must have its own sentence
 * ending in a period that no other code shares, and values that match no code get "Unknown
 * result.".
 */
#include "vuna/base/Result.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace {

struct MessageCase {
    result code;
    const char* message;
};

// The HTTP layer shows these texts to users; they must not drift.
const MessageCase NETWORK_MESSAGES[] = {
    {E_INVALID_ARG, "A specified input parameter is invalid."},
    {E_OUT_OF_MEMORY, "Insufficient memory."},
    {E_READ_FAILED, "Failed to read data."},
    {E_TIMEOUT, "Attempt to connect timed out."},
    {E_NETWORK_UNAVAILABLE, "Network is unavailable."},
    {E_HOST_UNREACHABLE, "The network cannot be reached from this host at this time."},
    {E_INTERNAL_ERROR, "An internal error occurred."},
    {E_UNKNOWN, "An unknown error occurred."},
    {E_NO_RESPONSE, "There was no response."},
    {E_CONNECTION_RESET, "The network connection has been reset."},
    {E_USER_CANCELED, "The HTTP user canceled."},
    {E_SERVICE_NOT_ALLOWED, "The service is not allowed."},
    {E_USER_AGENT_NOT_ALLOWED, "The UserAgent is not allowed."},
    {E_RESOURCE_UNAVAILABLE, "The network resource is unavailable."},
    {E_FIELD_ALREADY_EXISTS, "The specified field name already exists."},
    {E_INVALID_SESSION, "Invalid session handle."},
    {E_INVALID_TRANSACTION, "The transaction handle is invalid."},
    {E_BODY_SIZE_OUT_OF_RANGE, "The submitted body size is out of range."},
    {E_NOT_CONSTRUCTED, "This instance has not been constructed yet."},
};

TEST(ResultTest, NetworkCodesHaveTheirFixedMessages)
{
    for (const MessageCase& c : NETWORK_MESSAGES) {
        // std::hex makes a failure print the code in hexadecimal.
        EXPECT_STREQ(c.message, GetErrorMessage(c.code)) << std::hex << c.code;
    }
}

TEST(ResultTest, EveryCodeHasItsOwnSentence)
{
    const result codes[] = {E_SUCCESS,     E_FAILURE,          E_OUT_OF_RANGE,   E_INVALID_STATE, E_OBJ_NOT_FOUND,
                            E_NUM_FORMAT,  E_INVALID_ENCODING, E_FILE_NOT_FOUND, E_INVALID_DATA,  E_UNSUPPORTED_FORMAT,
                            E_MAX_EXCEEDED};
    // The set is seeded with the network messages, so a code that reused any of them would fail
    // the uniqueness check below.
    std::set<std::string> seen;
    for (const MessageCase& c : NETWORK_MESSAGES) {
        seen.insert(c.message);
    }
    for (result code : codes) {
        const std::string message = GetErrorMessage(code);
        EXPECT_NE("Unknown result.", message) << std::hex << code;
        ASSERT_FALSE(message.empty());
        EXPECT_EQ('.', message.back()) << message;
        // insert reports false when the sentence is already in the set, which means two codes
        // share it.
        EXPECT_TRUE(seen.insert(message).second) << "shared by two codes: " << message;
    }
    EXPECT_STREQ("Success.", GetErrorMessage(E_SUCCESS));
    EXPECT_STREQ("A failure occurred.", GetErrorMessage(E_FAILURE));
}

TEST(ResultTest, UnknownCodeSaysSo)
{
    // Values outside the set of defined codes, whether large or small, both fall back to the same
    // sentence.
    EXPECT_STREQ("Unknown result.", GetErrorMessage(0xA0000001));
    EXPECT_STREQ("Unknown result.", GetErrorMessage(1));
}

TEST(ResultTest, LastResultBelongsToItsThread)
{
    SetLastResult(E_TIMEOUT);
    result seenByOther = E_FAILURE;
    // A new thread starts with E_SUCCESS instead of inheriting this thread's E_TIMEOUT, and its
    // own SetLastResult does not change this thread's value.
    std::thread other([&seenByOther] {
        seenByOther = GetLastResult();
        SetLastResult(E_NUM_FORMAT);
    });
    other.join();
    EXPECT_EQ(E_SUCCESS, seenByOther);
    EXPECT_EQ(E_TIMEOUT, GetLastResult());
    // Reset so a later test on this thread does not start with E_TIMEOUT left in the slot.
    SetLastResult(E_SUCCESS);
    EXPECT_EQ(E_SUCCESS, GetLastResult());
}

}  // namespace
