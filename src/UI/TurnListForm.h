#pragma once
// The turn-by-turn instructions of the route the service calculated to the
// advertised store, as one word-wrapped text in a label of a scroll panel.
// The route map's option menu opens it; the back softkey returns to the
// route map.
//
// Resource "IDF_ROUTE_TURN_LIST_FORM": softkey 1 and a scroll panel
// "IDF_SCROLLPANEL" whose child 0 is a name label and child 1 the label that
// takes the instructions.
//
// DrawInstructionInfo fills the list from the service's calculated route
// (see ManeuverText.h for the text and its height) on every switch to it.

#include "UI/LibraryForm.h"

namespace Tavro {

class TurnListForm : public LibraryForm {
public:
    TurnListForm();
    ~TurnListForm() override;

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // Puts the calculated route's maneuvers into the list label, sized to
    // their text. False, with the label as it was, without a route, without
    // maneuvers, or with a list that holds something else.
    bool DrawInstructionInfo();
    void Refresh() override { DrawInstructionInfo(); }

    // The text layout's measures the last initialised form set for its
    // screen: the height the instruction text starts from, and the most
    // characters of a wrapped line.
    static int GetInstructionStartY();
    static int GetInstructionCharsPerLine();

private:
    static const int MANEUVERS_PAGE_BACK_BUTTON = 100;

    // The scroll panel and its two labels, styled for the screen; true when
    // all were found.
    bool InitializeControl() override;

    // All observed: the controls are the form's.
    Osp::Ui::Controls::ScrollPanel* m_pScrollPanel = nullptr;
    Osp::Ui::Controls::Label* m_pManeuverLabel = nullptr;
    Osp::Ui::Controls::Label* m_pNameLabel = nullptr;
};

}  // namespace Tavro
