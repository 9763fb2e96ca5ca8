/*
 * Checks that DeviceObserver::AnswerType turns each whole answer message into its short type name,
 * and gives an empty name to anything else.
 */
#include "DeviceObserver.h"

#include <gtest/gtest.h>

namespace VunaSim { namespace {

TEST(DeviceObserverTest, TheLibrarysAnswerMessagesNameTheAnswerType)
{
    struct Case {
        const char* message;
        const char* type;
    };
    // The last three rows show that the match is exact: trailing text, a missing newline or a
    // different capital letter gives no type.
    const Case cases[] = {
        {"No Ads.\n", "none"},        {"text Ads.\n", "text"},           {"image Ads.\n", "image"},
        {"halvex Ads.\n", "halvex"},  {"Ad Configuration.\n", "config"}, {"Empty response.\n", "empty"},
        {"Expired Ad.\n", "expired"}, {"TimerValue-[30]", ""},           {"text Ads. and more", ""},
        {"Text Ads.\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, DeviceObserver::AnswerType(c.message)) << c.message;
    }
}

}}  // namespace VunaSim
