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

#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {
class Label;
class ScrollPanel;
}}}  // namespace Osp::Ui::Controls

namespace Tavro {

class QEXService;

class TurnListForm : public Osp::Ui::Controls::Form, public virtual Osp::Ui::IActionEventListener {
public:
    TurnListForm();
    ~TurnListForm() override;

    // Builds the form from its resource and takes the service; false (logged)
    // when either is missing.
    bool ConstructForm();
    // Success exactly when the scroll panel and its two labels were found.
    result OnInitializing() override;
    result OnTerminating() override;

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // Puts the calculated route's maneuvers into the list label, sized to
    // their text. False, with the label as it was, without a route, without
    // maneuvers, or with a list that holds something else.
    bool DrawInstructionInfo();

    // The text layout's measures the last initialised form set for its
    // screen: the height the instruction text starts from, and the most
    // characters of a wrapped line.
    static int GetInstructionStartY();
    static int GetInstructionCharsPerLine();

private:
    static const int MANEUVERS_PAGE_BACK_BUTTON = 100;

    bool InitializeControl();

    // All observed: the controls are the form's, the service is the singleton.
    QEXService* m_pQEXService = nullptr;
    Osp::Ui::Controls::ScrollPanel* m_pScrollPanel = nullptr;
    Osp::Ui::Controls::Label* m_pManeuverLabel = nullptr;
    Osp::Ui::Controls::Label* m_pNameLabel = nullptr;
};

}  // namespace Tavro
