// The device message tells the page which of the app's forms shows, or that
// the app has no forms to switch (the page then hides its Form button), and
// the labels of the keys below the screen.
#include "PageMessages.h"

#include <gtest/gtest.h>

namespace VunaSim { namespace {

TEST(PageMessagesTest, DeviceMessageNamesTheFormOrSaysThereIsNoneToSwitch)
{
    const struct {
        bool switchesForms;
        bool secondForm;
        const char* form;
    } cases[] = {
        {true, false, R"("form":"main")"},
        {true, true, R"("form":"second")"},
        {false, false, R"("form":"none")"},
    };
    for (const auto& c : cases) {
        DeviceState state;
        state.profile = ScreenChoice::Low;
        state.width = 400;
        state.height = 240;
        state.landscape = true;
        state.switchesForms = c.switchesForms;
        state.secondForm = c.secondForm;
        state.softkey0Label = "Exit";
        state.optionLabel = "Menu";
        EXPECT_EQ(std::string(R"({"type":"device","profile":"low","width":400,"height":240,)"
                              R"("orientation":"landscape",)") +
                      c.form + R"(,"keys":{"softkey0":"Exit","softkey1":"","option":"Menu"})" +
                      R"(,"speed":0.5,"server":"http://ads.tavro.test"})",
                  PageMessages::Device(state, 0.5, "http://ads.tavro.test"))
            << c.form;
    }
}

}}  // namespace VunaSim
