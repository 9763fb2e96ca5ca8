/*
 * Fills a scroll panel's label with the calculated route's wrapped maneuver text.
 * InitializeControl finds the labels and picks the screen's layout, writing its measures into
 * file-wide values that DrawInstructionInfo and the static getters read. The labels are found only
 * there, so without it DrawInstructionInfo returns false.
 */
#include "UI/TurnListForm.h"

#include "QEXService.h"
#include "UI/ManeuverText.h"
#include "vuna/graphics/Color.h"
#include "vuna/locations/services/Route.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/ScrollPanel.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// Shared by every instance: the last one initialised sets them for its screen.
int INSTRUCT_STRING_START_Y = 140;
// Written by every InitializeControl; the defaults equal the high-resolution profile.
int INSTRUCT_STRING_CHAR_LINE = 45;

// The text layout and the labels' text sizes of one screen profile.
struct TurnListLayout {
    int startY;
    int charsPerLine;
    int nameTextSize;
    int maneuverTextSize;
};

// Fields in order: start height, characters per line, name text size, maneuver text size.
const TurnListLayout LAYOUT_HIGH_RES = {140, 45, 30, 21};
const TurnListLayout LAYOUT_LOW_RES = {70, 22, 17, 12};
// The height of one line of the maneuver text.
const int LINE_STEP_HIGH_RES = 20;
const int LINE_STEP_LOW_RES = 10;

// Every label of the list gets normal grey text on black; only the size differs.
void Style(Label& label, int textSize)
{
    label.SetTextConfig(textSize, LABEL_TEXT_STYLE_NORMAL);
    label.SetBackgroundColor(Color::COLOR_BLACK);
    label.SetTextColor(Color::COLOR_GREY);
}

}  // namespace

TurnListForm::TurnListForm() : LibraryForm("TurnListForm", L"IDF_ROUTE_TURN_LIST_FORM", MANEUVERS_PAGE_BACK_BUTTON) {}

TurnListForm::~TurnListForm() = default;

int TurnListForm::GetInstructionStartY()
{
    return INSTRUCT_STRING_START_Y;
}

int TurnListForm::GetInstructionCharsPerLine()
{
    return INSTRUCT_STRING_CHAR_LINE;
}

bool TurnListForm::InitializeControl()
{
    m_pScrollPanel = FindScrollPanel(L"IDF_SCROLLPANEL");
    if (m_pScrollPanel == nullptr) {
        return false;
    }
    m_pNameLabel = FindLabel(*m_pScrollPanel, 0);
    // Child 1 is looked up only once child 0 was found, so one null check covers both.
    m_pManeuverLabel = m_pNameLabel != nullptr ? FindLabel(*m_pScrollPanel, 1) : nullptr;
    if (m_pManeuverLabel == nullptr) {
        return false;
    }
    // The service's resolution flag picks every measure below.
    const TurnListLayout& layout = m_pQEXService->m_bIsHighResolution ? LAYOUT_HIGH_RES : LAYOUT_LOW_RES;
    INSTRUCT_STRING_START_Y = layout.startY;
    INSTRUCT_STRING_CHAR_LINE = layout.charsPerLine;
    Style(*m_pNameLabel, layout.nameTextSize);
    Style(*m_pManeuverLabel, layout.maneuverTextSize);
    return true;
}

bool TurnListForm::DrawInstructionInfo()
{
    const Osp::Locations::Services::Route* pRoute = m_pQEXService->GetCalculatedRoute();
    const Osp::Base::Collection::IList* pSegments = pRoute != nullptr ? pRoute->GetSegments() : nullptr;
    // An empty segment list, or a form whose labels were never found, leaves the label untouched.
    if (pSegments == nullptr || pSegments->GetCount() == 0 || m_pManeuverLabel == nullptr) {
        return false;
    }
    const int lineStep = m_pQEXService->m_bIsHighResolution ? LINE_STEP_HIGH_RES : LINE_STEP_LOW_RES;
    ManeuverText maneuvers;
    // The shared values are passed, so the last InitializeControl of any instance sets this wrap
    // width and start height.
    if (!BuildManeuverText(*pSegments, pRoute->GetLengthUnit(), INSTRUCT_STRING_CHAR_LINE, INSTRUCT_STRING_START_Y,
                           lineStep, maneuvers)) {
        return false;
    }
    // The label keeps its width and takes the text's height, so the scroll panel holds the whole
    // text.
    m_pManeuverLabel->SetSize(m_pManeuverLabel->GetSize().width, maneuvers.height);
    m_pManeuverLabel->SetText(maneuvers.text);
    return true;
}

void TurnListForm::OnActionPerformed(const Control&, int actionId)
{
    if (actionId == MANEUVERS_PAGE_BACK_BUTTON) {
        // Back returns to the route map.
        m_pQEXService->SwitchView(QEXService::ROUTE_MODE);
    }
}

}  // namespace Tavro
