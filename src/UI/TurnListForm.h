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
// Built here: construction, initialisation (the back softkey, the labels'
// style and the text layout's measures for the screen) and the back softkey.
// Not built yet: filling the list from the calculated route; the service
// calculates no route yet (see QEXService::GetCalculatedRoute).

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
