/*
 * Serves as a toolkit for the UI tests. TempResources makes a unique folder with mkdtemp and hands
 * its path to AppInfo for as long as the object lives. The three recording listeners each append
 * what reaches them to a public vector and then run an optional after hook, so a test can inspect
 * or change state in the middle of a dispatch. PixelAt, IsDark and CountPixels read rendered
 * bitmaps, and Render and SolidBitmap produce them. ProbeForm counts lifecycle calls into a Log
 * that the test owns. FormFixture builds a high-profile frame holding one form, and its helpers
 * add labels and buttons to that form.
 */
#pragma once
// Shared by the UI tests: a resource folder of the test's own, listeners that
// record what reaches them, and pixel helpers for rendered screens.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GraphicsPrinters.h"

#include "vuna/app/AppInfo.h"
#include "vuna/base/EventLoop.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

namespace VunaTest {

// A fresh resource folder for the app, removed again at the end.
class TempResources {
public:
    TempResources()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vuna-ui-test-XXXXXX";
        // ADD_FAILURE rather than ASSERT, since a constructor cannot return from the test: the
        // failure is recorded, m_dir stays empty and AppInfo is left untouched.
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
            return;
        }
        m_dir = pattern;
        // Passes the folder to AppInfo along with a fixed name and version; the destructor clears
        // all three again.
        Osp::App::AppInfo::Set("UiTest", "1.2.3", m_dir.string());
    }
    ~TempResources()
    {
        // AppInfo is reset before the folder is deleted, so it never holds a path that no longer
        // exists.
        Osp::App::AppInfo::Set("", "", "");
        // The error_code overload of remove_all reports failures here instead of throwing from a
        // destructor, and they are then ignored.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // Copying is deleted because each copy's destructor would remove the same folder and reset
    // AppInfo.
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // screen: "480x800" or "240x400".
    void Write(const std::string& screen, const std::string& id, const std::string& text) const
    {
        // create_directories also succeeds when the folder already exists, so several ids can be
        // written under one screen.
        std::filesystem::create_directories(m_dir / screen);
        // Writes <Dir>/<screen>/<id>.xml, replacing any earlier file. The temporary stream is
        // flushed and closed at the end of the statement, and binary mode keeps the text byte for
        // byte.
        std::ofstream(m_dir / screen / (id + ".xml"), std::ios::binary) << text;
    }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// pSource is the address of the control the callback received, so it is only meaningful while that
// control is alive.
struct TouchRecord {
    Osp::Ui::TouchStatus status;
    const Osp::Ui::Control* pSource;
    Osp::Graphics::Point position;
    Osp::Ui::TouchEventInfo info;
};

// Each of the seven callbacks passes its own TouchStatus to Record, which gives one recorder for
// every kind of touch.
class RecordingTouchListener : public Osp::Ui::ITouchEventListener {
public:
    void OnTouchPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                        const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_PRESSED, source, p, info);
    }
    void OnTouchLongPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                            const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_LONG_PRESSED, source, p, info);
    }
    void OnTouchReleased(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                         const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_RELEASED, source, p, info);
    }
    void OnTouchMoved(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                      const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_MOVED, source, p, info);
    }
    void OnTouchDoublePressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                              const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_DOUBLE_PRESSED, source, p, info);
    }
    void OnTouchFocusIn(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                        const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_FOCUS_IN, source, p, info);
    }
    void OnTouchFocusOut(const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                         const Osp::Ui::TouchEventInfo& info) override
    {
        Record(Osp::Ui::TOUCH_FOCUS_OUT, source, p, info);
    }

    std::vector<TouchRecord> events;
    // Runs after each event is recorded.
    std::function<void(const TouchRecord&)> after;

private:
    // The record is appended before after runs, so the hook is given the new entry and also sees
    // it as the last element of events.
    void Record(Osp::Ui::TouchStatus status, const Osp::Ui::Control& source, const Osp::Graphics::Point& p,
                const Osp::Ui::TouchEventInfo& info)
    {
        events.push_back({status, &source, p, info});
        if (after) {
            after(events.back());
        }
    }
};

struct ActionRecord {
    const Osp::Ui::Control* pSource;
    int actionId;
};

// Same pattern as the touch recorder: append first, then call the optional hook with what was
// received.
class RecordingActionListener : public Osp::Ui::IActionEventListener {
public:
    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override
    {
        actions.push_back({&source, actionId});
        if (after) {
            after(source, actionId);
        }
    }

    std::vector<ActionRecord> actions;
    std::function<void(const Osp::Ui::Control&, int)> after;
};

// Records each orientation change with its source, then calls the optional hook.
class RecordingOrientationListener : public Osp::Ui::IOrientationEventListener {
public:
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus status) override
    {
        changes.push_back({&source, status});
        if (after) {
            after(source, status);
        }
    }

    struct Change {
        const Osp::Ui::Control* pSource;
        Osp::Ui::OrientationStatus status;
    };
    std::vector<Change> changes;
    std::function<void(const Osp::Ui::Control&, Osp::Ui::OrientationStatus)> after;
};

// A failing GetPixel becomes a non-fatal expectation that names the coordinates, and the
// default-constructed Color is returned so the caller carries on.
inline Osp::Graphics::Color PixelAt(const Osp::Graphics::Bitmap& bitmap, int x, int y)
{
    Osp::Graphics::Color color;
    EXPECT_EQ(E_SUCCESS, bitmap.GetPixel(x, y, color)) << "(" << x << ", " << y << ")";
    return color;
}

inline bool IsDark(const Osp::Graphics::Color& color)
{
    // All three channels must be under 100, and alpha is ignored: (90, 90, 90) counts as dark,
    // (90, 90, 120) does not.
    return color.GetRed() < 100 && color.GetGreen() < 100 && color.GetBlue() < 100;
}

// Scans x from area.x to area.x + width - 1 and y the same way, so an area with zero or negative
// size counts 0. Each pixel goes through PixelAt, so reads outside the bitmap fail the test. A 2
// by 100 area holds 200 pixels.
inline int CountPixels(const Osp::Graphics::Bitmap& bitmap, const Osp::Graphics::Rectangle& area,
                       const std::function<bool(const Osp::Graphics::Color&)>& test)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            count += test(PixelAt(bitmap, x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Where a tap on a control lands: its centre on the screen.
inline Osp::Graphics::Point CentreOf(const Osp::Ui::Control& control)
{
    const Osp::Graphics::Rectangle bounds = control.GetAbsoluteBounds();
    // Integer division rounds down: bounds (90, 250, 300, 200) give (240, 350).
    return Osp::Graphics::Point(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

// Runs whatever the event loop has ready (deferred deletions, redraws).
inline void DrainEvents()
{
    // The work happens in the loop condition. It stops after a pass that runs nothing and is
    // capped at 100 passes, so events that keep queueing more cannot hang the test.
    for (int i = 0; i < 100 && Osp::Base::Runtime::EventLoop::RunPending() > 0; ++i) {
    }
}

inline std::unique_ptr<Osp::Graphics::Bitmap> Render(Osp::Ui::Controls::Frame& frame)
{
    // The returned bitmap is taken into a unique_ptr. A null result is flagged by the expectation
    // and still returned.
    std::unique_ptr<Osp::Graphics::Bitmap> screen(frame.RenderN());
    EXPECT_NE(nullptr, screen);
    return screen;
}

// A form that tells what the platform did to it.
class ProbeForm : public Osp::Ui::Controls::Form {
public:
    // The Log lives outside the form, so its counts remain readable after the frame has deleted
    // the form; the destructor bumps destroyed.
    struct Log {
        int initialized = 0;
        int terminated = 0;
        int destroyed = 0;
        int drawn = 0;
    };
    // initResult lets a test make OnInitializing report failure.
    explicit ProbeForm(Log& log, result initResult = E_SUCCESS) : m_log(log), m_initResult(initResult) {}
    ~ProbeForm() override { ++m_log.destroyed; }

    result OnInitializing() override
    {
        ++m_log.initialized;
        return m_initResult;
    }
    result OnTerminating() override
    {
        ++m_log.terminated;
        return E_SUCCESS;
    }
    // The draw is counted before the optional hook runs, so the hook sees the new count.
    result OnDraw() override
    {
        ++m_log.drawn;
        if (onDraw) {
            onDraw();
        }
        return E_SUCCESS;
    }

    std::function<void()> onDraw;

private:
    // Held by reference: the Log must outlive the form.
    Log& m_log;
    result m_initResult;
};

// A high resolution frame showing one titled form with softkeys, ready for
// controls.
class FormFixture : public testing::Test {
protected:
    // ASSERT inside SetUp returns early on failure, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_EQ(E_SUCCESS, m_frame.Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH));
        m_pForm = new Osp::Ui::Controls::Form();
        ASSERT_EQ(E_SUCCESS, m_pForm->Construct("Test form", true, true));
        ASSERT_EQ(E_SUCCESS, m_frame.AddControl(*m_pForm));
    }
    // Drains the event loop while the fixture's frame still exists, so deferred deletions and
    // redraws run against it.
    void TearDown() override { DrainEvents(); }

    // The label is added to pParent, or to the form when none is given; the returned pointer is
    // for the test's use.
    Osp::Ui::Controls::Label* AddLabel(const Osp::Graphics::Rectangle& bounds, const Osp::Base::String& text,
                                       Osp::Ui::Container* pParent = nullptr)
    {
        Osp::Ui::Controls::Label* pLabel = new Osp::Ui::Controls::Label();
        EXPECT_EQ(E_SUCCESS, pLabel->Construct(bounds, text));
        EXPECT_EQ(E_SUCCESS, (pParent != nullptr ? pParent : m_pForm)->AddControl(*pLabel));
        return pLabel;
    }
    // The action id is set before the button joins the form, and the button is always added to the
    // form.
    Osp::Ui::Controls::Button* AddButton(const Osp::Graphics::Rectangle& bounds, const Osp::Base::String& text,
                                         int actionId)
    {
        Osp::Ui::Controls::Button* pButton = new Osp::Ui::Controls::Button();
        EXPECT_EQ(E_SUCCESS, pButton->Construct(bounds, text));
        pButton->SetActionId(actionId);
        EXPECT_EQ(E_SUCCESS, m_pForm->AddControl(*pButton));
        return pButton;
    }
    // A point of a control, in screen coordinates.
    static Osp::Graphics::Point OnScreen(const Osp::Ui::Control& control, int x, int y)
    {
        const Osp::Graphics::Rectangle bounds = control.GetAbsoluteBounds();
        return Osp::Graphics::Point(bounds.x + x, bounds.y + y);
    }

    Osp::Ui::Controls::Frame m_frame;
    Osp::Ui::Controls::Form* m_pForm = nullptr;  // owned by the frame
};

inline std::unique_ptr<Osp::Graphics::Bitmap> SolidBitmap(std::uint32_t argb, int width, int height)
{
    // The pixel count is computed in size_t, so width * height is not first formed in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
    std::unique_ptr<Osp::Graphics::Bitmap> bitmap(new Osp::Graphics::Bitmap());
    EXPECT_EQ(E_SUCCESS, bitmap->Construct(pixels.data(), Osp::Graphics::Dimension(width, height),
                                           Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    return bitmap;
}

}  // namespace VunaTest
