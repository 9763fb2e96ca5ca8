// An arbitrary file as an app's UI resource, built into a form the way every
// screen of the library is built (Form::Construct with the resource's id).
// A refused file leaves the form unconstructed and empty. An accepted one
// gives controls whose values lie in the documented ranges, no more controls
// than the file has tags, and no deeper panels than allowed; written back as
// a resource, the form must be built again exactly as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/Control.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/Panel.h"
#include "vuna/ui/controls/ScrollPanel.h"
#include "vuna/web/controls/Web.h"

namespace {

using Osp::Base::String;
using Osp::Graphics::Color;
using Osp::Graphics::Rectangle;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;
using Osp::Web::Controls::Web;

// The resource's name, used both for the files PutResource writes and for the id Form::Construct
// is given, so the two must stay the same.
const char* const RESOURCE_ID = "IDF_FUZZ_FORM";
// Positions must lie in -100000..100000 and sizes in 0..100000, as CheckControl checks them.
const int MAX_COORDINATE = 100000;
// CheckControl requires a panel's depth to be below this before walking its children; top-level
// children have depth 0, so panels may nest up to 16 deep and a panel at depth 16 fails.
const int MAX_PANEL_DEPTH = 16;
const int MAX_TEXT_SIZE = 1000;
// By HorizontalAlignment, as a resource writes them.
const char* const ALIGNMENTS[] = {"left", "center", "right"};

// The std::string is built from the buffer's pointer, so it runs to the first zero byte; a text
// holding a zero character would be cut there.
std::string Utf8(const String& text)
{
    std::unique_ptr<Osp::Base::ByteBuffer> bytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    Require(bytes != nullptr, "a text read from a resource does not encode as UTF-8");
    return std::string(reinterpret_cast<const char*>(bytes->GetPointer()));
}

// A container's children in the order they were added.
template <typename Visit>
void ForEachChild(const Container& container, Visit visit)
{
    // Children are reached by index from 0 to GetControlCount, so a null entry in that range
    // counts as a gap and aborts.
    for (int i = 0; i < container.GetControlCount(); ++i) {
        const Control* child = container.GetControl(i);
        Require(child != nullptr, "a container has a gap among its children");
        visit(*child);
    }
}

// The resource under both screen folders, so that either profile finds it.
void PutResource(const std::string& text)
{
    // The same text goes under both folders; each call overwrites what the previous input left.
    WriteScratchFile(std::string("480x800/") + RESOURCE_ID + ".xml", text);
    WriteScratchFile(std::string("240x400/") + RESOURCE_ID + ".xml", text);
}

// --- Checks on what was built ---------------------------------------------

struct Budget {
    // Not spent: each text is compared on its own against the whole file's size.
    std::size_t textBytes;  // no text can be longer than the file
    // Spent by one for each control across all nesting levels, so a file with three '<' may yield
    // at most three controls in total.
    std::size_t controls;   // every control came from a tag
};

void CheckText(const String& text, Budget& budget)
{
    Require(Utf8(text).size() <= budget.textBytes, "a text is longer than the resource");
}

// Tries Label, Button, Web and Panel in that order; ScrollPanel is taken by the Panel branch
// through its cast, and any other kind aborts.
void CheckControl(const Control& control, int depth, Budget& budget)
{
    Require(budget.controls > 0, "more controls than the resource has tags");
    --budget.controls;
    const Rectangle bounds = control.GetBounds();
    Require(bounds.x >= -MAX_COORDINATE && bounds.x <= MAX_COORDINATE && bounds.y >= -MAX_COORDINATE &&
                bounds.y <= MAX_COORDINATE,
            "a control's position is outside the allowed range");
    Require(bounds.width >= 0 && bounds.width <= MAX_COORDINATE && bounds.height >= 0 &&
                bounds.height <= MAX_COORDINATE,
            "a control's size is outside the allowed range");
    CheckText(control.GetName(), budget);
    if (const Label* label = dynamic_cast<const Label*>(&control)) {
        CheckText(label->GetText(), budget);
        Require(label->GetTextSize() >= 0 && label->GetTextSize() <= MAX_TEXT_SIZE, "a text size out of range");
        // This check runs before WriteForm and Describe index ALIGNMENTS by the same value, which
        // keeps that index within the array's three entries.
        Require(label->GetTextHorizontalAlignment() >= ALIGNMENT_LEFT &&
                    label->GetTextHorizontalAlignment() <= ALIGNMENT_RIGHT,
                "an alignment resources do not make");
    } else if (const Button* button = dynamic_cast<const Button*>(&control)) {
        CheckText(button->GetText(), budget);
        Require(button->GetActionId() >= -1, "an action id below -1");
    } else if (const Web* web = dynamic_cast<const Web*>(&control)) {
        CheckText(web->GetUrl(), budget);
    } else if (const Panel* panel = dynamic_cast<const Panel*>(&control)) {
        // Checked before the recursion, so a tree deeper than allowed aborts here.
        Require(depth < MAX_PANEL_DEPTH, "panels nest deeper than allowed");
        ForEachChild(*panel, [&](const Control& child) { CheckControl(child, depth + 1, budget); });
    } else {
        Require(false, "a control of a kind resources do not make");
    }
}

// --- The form written back as a resource ----------------------------------

std::string Escaped(const String& text)
{
    // Escapes only what would break a double-quoted attribute: for example a"b&c becomes
    // a&quot;b&amp;c; '>' and single quotes pass unchanged.
    std::string out;
    for (const char c : Utf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ColourText(const Color& color)
{
    char text[16];
    // Always eight upper-case hex digits after '#': a GetRGB32 of 0xFF00FF00 gives "#FF00FF00",
    // nine characters plus the terminator, within the 16-byte buffer.
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(color.GetRGB32()));
    return text;
}

std::string BoundsText(const Rectangle& bounds)
{
    return " x=\"" + std::to_string(bounds.x) + "\" y=\"" + std::to_string(bounds.y) + "\" width=\"" +
           std::to_string(bounds.width) + "\" height=\"" + std::to_string(bounds.height) + "\"";
}

void WriteControl(const Control& control, std::string& out)
{
    // Name and bounds are written for every kind of control, ahead of its own attributes.
    const std::string common = " name=\"" + Escaped(control.GetName()) + "\"" + BoundsText(control.GetBounds());
    if (const Label* label = dynamic_cast<const Label*>(&control)) {
        out += "<label" + common + " text=\"" + Escaped(label->GetText()) + "\" textSize=\"" +
               std::to_string(label->GetTextSize()) + "\"";
        // A label has one style value, so at most one of bold and italic is written.
        if (label->GetTextStyle() == LABEL_TEXT_STYLE_BOLD) {
            out += " bold=\"true\"";
        }
        if (label->GetTextStyle() == LABEL_TEXT_STYLE_ITALIC) {
            out += " italic=\"true\"";
        }
        out += std::string(" align=\"") + ALIGNMENTS[label->GetTextHorizontalAlignment()] + "\"";
        out += " color=\"" + ColourText(label->GetTextColor()) + "\" background=\"" +
               ColourText(label->GetBackgroundColor()) + "\"/>\n";
    } else if (const Button* button = dynamic_cast<const Button*>(&control)) {
        out += "<button" + common + " text=\"" + Escaped(button->GetText()) + "\" actionId=\"" +
               std::to_string(button->GetActionId()) + "\"/>\n";
    } else if (const Web* web = dynamic_cast<const Web*>(&control)) {
        out += "<web" + common + " url=\"" + Escaped(web->GetUrl()) + "\"/>\n";
    } else if (const Panel* panel = dynamic_cast<const Panel*>(&control)) {
        // A ScrollPanel is also a Panel; without this cast it would be written as "panel", rebuilt
        // as a plain panel, and Describe would tell the two apart.
        const char* element = dynamic_cast<const ScrollPanel*>(panel) != nullptr ? "scrollpanel" : "panel";
        out +=
            std::string("<") + element + common + " background=\"" + ColourText(panel->GetBackgroundColor()) + "\">\n";
        // Children are written between the open and close tags in index order, so the rebuilt
        // panel gets them in the same order.
        ForEachChild(*panel, [&out](const Control& child) { WriteControl(child, out); });
        out += std::string("</") + element + ">\n";
    }
}

std::string WriteForm(const Form& form)
{
    std::string out = "<form";
    if (form.HasTitle()) {
        out += " title=\"" + Escaped(form.GetTitleText()) + "\"";
    }
    // This branch and the next never both run: softkeys alone are written here, and softkeys
    // together with the option key there.
    if (form.HasSoftkeys() && !form.HasOptionkey()) {
        out += " softkey0=\"" + Escaped(form.GetSoftkeyText(SOFTKEY_0)) + "\" softkey1=\"" +
               Escaped(form.GetSoftkeyText(SOFTKEY_1)) + "\"";
    }
    if (form.HasOptionkey()) {
        out += " optionkey=\"true\" softkey0=\"" + Escaped(form.GetSoftkeyText(SOFTKEY_0)) + "\" softkey1=\"" +
               Escaped(form.GetSoftkeyText(SOFTKEY_1)) + "\"";
    }
    // Action ids and background are written whatever the flags say, since Describe compares them
    // in every case.
    out += " softkey0Action=\"" + std::to_string(form.GetSoftkeyActionId(SOFTKEY_0)) + "\" softkey1Action=\"" +
           std::to_string(form.GetSoftkeyActionId(SOFTKEY_1)) + "\" optionkeyAction=\"" +
           std::to_string(form.GetOptionkeyActionId()) + "\" background=\"" + ColourText(form.GetBackgroundColor()) +
           "\">\n";
    ForEachChild(form, [&out](const Control& child) { WriteControl(child, out); });
    return out + "</form>\n";
}

// Everything a resource sets, as one text to compare.
void DescribeControl(const Control& control, std::string& out)
{
    // Each control becomes a bracketed text with its children nested inside its brackets, so both
    // the values and the tree's shape take part in the comparison.
    const Rectangle b = control.GetBounds();
    out += "[" + Utf8(control.GetName()) + "|" + std::to_string(b.x) + "," + std::to_string(b.y) + "," +
           std::to_string(b.width) + "," + std::to_string(b.height);
    if (const Label* label = dynamic_cast<const Label*>(&control)) {
        out += "|label|" + Utf8(label->GetText()) + "|" + std::to_string(label->GetTextSize()) + "|" +
               std::to_string(label->GetTextStyle()) + "|" + ALIGNMENTS[label->GetTextHorizontalAlignment()] + "|" +
               ColourText(label->GetTextColor()) + "|" + ColourText(label->GetBackgroundColor());
    } else if (const Button* button = dynamic_cast<const Button*>(&control)) {
        out += "|button|" + Utf8(button->GetText()) + "|" + std::to_string(button->GetActionId());
    } else if (const Web* web = dynamic_cast<const Web*>(&control)) {
        out += "|web|" + Utf8(web->GetUrl());
    } else if (const Panel* panel = dynamic_cast<const Panel*>(&control)) {
        out += std::string(dynamic_cast<const ScrollPanel*>(panel) != nullptr ? "|scrollpanel|" : "|panel|") +
               ColourText(panel->GetBackgroundColor());
        ForEachChild(*panel, [&out](const Control& child) { DescribeControl(child, out); });
    }
    out += "]";
}

std::string Describe(const Form& form)
{
    // Title and softkey texts are included even when HasTitle or HasSoftkeys is false, so a text
    // kept behind a false flag must survive as well.
    std::string out = std::to_string(form.HasTitle()) + Utf8(form.GetTitleText()) + "|" +
                      std::to_string(form.HasSoftkeys()) + Utf8(form.GetSoftkeyText(SOFTKEY_0)) + "|" +
                      Utf8(form.GetSoftkeyText(SOFTKEY_1)) + "|" + std::to_string(form.GetSoftkeyActionId(SOFTKEY_0)) +
                      "|" + std::to_string(form.GetSoftkeyActionId(SOFTKEY_1)) + "|" +
                      std::to_string(form.HasOptionkey()) + std::to_string(form.GetOptionkeyActionId()) + "|" +
                      ColourText(form.GetBackgroundColor());
    ForEachChild(form, [&out](const Control& child) { DescribeControl(child, out); });
    return out;
}

void Setup()
{
    // Refusals are logged; the fuzzer's log need not hold them.
    Osp::Base::Log::SetThreshold(Osp::Base::LogLevel::None);
    // The scratch folder is passed to AppInfo::Set as the app's folder, the one the resource files
    // are written under.
    Osp::App::AppInfo::Set(String(L"FuzzApp"), String(L"1.0"), ScratchFolder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A function-local static, so Setup runs only on the first input of the process.
    static const bool ready = (Setup(), true);
    (void)ready;

    const std::string text(reinterpret_cast<const char*>(data), size);
    PutResource(text);
    Form form;
    const result r = form.Construct(String(RESOURCE_ID));
    if (IsFailed(r)) {
        // Only these two results count as a refusal; any other failure aborts, as does a form left
        // half built.
        Require(r == E_INVALID_DATA || r == E_OUT_OF_MEMORY, "a resource was refused with an unexpected result");
        Require(!form.IsConstructed() && form.GetControlCount() == 0, "a refused resource left the form changed");
        return 0;
    }
    // For example, a file of 200 bytes holding five '<' allows each text up to 200 bytes and five
    // controls in total.
    Budget budget{text.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'))};
    // The form's own texts are checked before its children, against the same budget.
    CheckText(form.GetTitleText(), budget);
    CheckText(form.GetSoftkeyText(SOFTKEY_0), budget);
    CheckText(form.GetSoftkeyText(SOFTKEY_1), budget);
    ForEachChild(form, [&budget](const Control& child) { CheckControl(child, 0, budget); });

    // The form is written back over the same resource files and built a second time; both builds
    // must give the same Describe text.
    const std::string written = WriteForm(form);
    PutResource(written);
    Form again;
    // A written-back form that is refused aborts here, before the comparison.
    Require(!IsFailed(again.Construct(String(RESOURCE_ID))), "the form written back is refused");
    Require(Describe(again) == Describe(form), "the form written back builds a different form");
    return 0;
}
