// Runs vuna-sim through a hand-off to the browser and back, and checks the
// events and screenshots it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimRun.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace VunaSim { namespace {

// The first ad near Philadelphia is a text ad: its touch hands its address
// to the browser. The keys pressed while the browser is in front (Exit on
// softkey 0 among them) must not reach the app.
const char* const SCRIPT = R"(shot main
tap banner
shot browser
key softkey0
key option
tap banner
key softkey1
shot back
wait 31
)";

Osp::Graphics::Color TopLeftPixel(const std::string& png)
{
    Osp::Media::Image image;
    image.Construct();
    std::unique_ptr<Osp::Graphics::Bitmap> shot(
        image.DecodeN(Osp::Base::String(png.c_str()), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    Osp::Graphics::Color color;
    if (!shot) {
        ADD_FAILURE() << "cannot read " << png;
        return color;
    }
    shot->GetPixel(2, 2, color);
    return color;
}

TEST(HandoffRunTest, TheBrowserComesToTheFrontUntilSoftkeyOneAndTheAppCarriesOn)
{
    SimRun run;
    ASSERT_EQ(0, run.Run(SCRIPT, "--clock virtual")) << run.Output();
    const std::vector<SimEvent> events = run.ReadEvents();

    std::vector<const SimEvent*> handoffs;
    std::vector<std::string> views;
    std::size_t backStep = 0;
    std::size_t checkinsAfterBack = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SimEvent& e = events[i];
        if (e.kind == "app-control") {
            handoffs.push_back(&e);
        } else if (e.kind == "view") {
            std::string view = e.Get("form");
            if (const auto windows = e.fields.get_child_optional("windows")) {
                for (const auto& window : *windows) {
                    view += " + " + window.second.get_value<std::string>();
                }
            }
            views.push_back(view);
        } else if (e.kind == "step" && e.Get("text") == "key softkey1") {
            backStep = i;
        } else if (backStep > 0 && e.kind == "request" && e.Get("type") == "checkin") {
            ++checkinsAfterBack;
        }
    }

    ASSERT_EQ(1u, handoffs.size()) << "the banner under the browser screen was not touched";
    EXPECT_EQ("osp.appcontrol.BROWSER", handoffs[0]->Get("id"));
    std::vector<std::string> args;
    for (const auto& arg : handoffs[0]->fields.get_child("args")) {
        args.push_back(arg.second.get_value<std::string>());
    }
    ASSERT_EQ(1u, args.size());
    EXPECT_EQ(0u, args[0].find("url:http")) << args[0];

    EXPECT_EQ((std::vector<std::string>{"IDF_MAIN_FORM", "IDF_MAIN_FORM + Browser", "IDF_MAIN_FORM"}), views);
    EXPECT_EQ(1u, checkinsAfterBack) << "the app and the library went on as before";

    // The browser's blue title bar over the app's; the app's again afterwards.
    const Osp::Graphics::Color main = TopLeftPixel(run.Folder() + "/shots/main.png");
    const Osp::Graphics::Color browser = TopLeftPixel(run.Folder() + "/shots/browser.png");
    EXPECT_NE(main, browser);
    EXPECT_GT(browser.GetBlue(), browser.GetRed() + 80);
    EXPECT_EQ(main, TopLeftPixel(run.Folder() + "/shots/back.png"));
}

}}  // namespace VunaSim
