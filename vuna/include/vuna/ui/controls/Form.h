#pragma once
// A full screen of an app: a title bar, a client area holding controls, and
// a softkey bar with two softkeys and an optional option key. Forms are
// built in two steps: the constructor does nothing that can fail; Construct
// builds the form from a UI resource of the app. When the form is added to
// the frame, OnInitializing runs; when it is removed, OnTerminating runs.
//
// UI resources: "<resource folder>/<screen>/<resourceId>.xml", where
// <screen> is "480x800" or "240x400" by the device's screen profile:
//   <form title="..." softkey0="Back" softkey0Action="100" softkey1="..."
//         softkey1Action="..." optionkey="true" optionkeyAction="..." background="#RRGGBB">
//     <label name="..." x=".." y=".." width=".." height=".." text="..." textSize=".." bold="true"
//            color="#RRGGBB" background="#RRGGBB"/>
//     <button name="..." x=".." y=".." width=".." height=".." text="..." actionId=".."/>
//     <panel name="..." x=".." y=".." width=".." height=".."> ...children... </panel>
//   </form>
// Control bounds are relative to the client area (the panel's for its children).

#include <memory>
#include <vector>

#include "vuna/ui/Container.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui { namespace Controls {

class Frame;

class Form : public Container {
public:
    Form();
    ~Form() override;

    // E_FILE_NOT_FOUND when the app has no such resource for the screen,
    // E_INVALID_DATA when it is malformed, E_INVALID_STATE when constructed already.
    result Construct(const Osp::Base::String& resourceId);
    // A form without controls, for apps that build their screens in code.
    result Construct(const Osp::Base::String& title, bool hasSoftkeys, bool hasOptionkey);

    void SetTitleText(const Osp::Base::String& title) { m_title = title; }
    Osp::Base::String GetTitleText() const { return m_title; }

    void SetSoftkeyText(Softkey softkey, const Osp::Base::String& text);
    Osp::Base::String GetSoftkeyText(Softkey softkey) const;
    void SetSoftkeyActionId(Softkey softkey, int actionId);
    int GetSoftkeyActionId(Softkey softkey) const;
    result AddSoftkeyActionListener(Softkey softkey, IActionEventListener& listener);  // not owned
    bool HasOptionkey() const { return m_hasOptionkey; }
    void SetOptionkeyActionId(int actionId) { m_optionkeyActionId = actionId; m_hasOptionkey = true; }
    int GetOptionkeyActionId() const { return m_optionkeyActionId; }
    result AddOptionkeyActionListener(IActionEventListener& listener);  // not owned

    void SetBackgroundColor(const Osp::Graphics::Color& color) { m_background = color; }
    Osp::Graphics::Color GetBackgroundColor() const { return m_background; }

    // The client area in the form's coordinates (below the title bar, above
    // the softkey bar); it changes with the orientation.
    Osp::Graphics::Rectangle GetClientAreaBounds() const override;
    // A canvas on the form's own layer, which is painted under its controls;
    // the caller deletes it.
    Osp::Graphics::Canvas* GetCanvasN() const override;

    result AddOrientationEventListener(IOrientationEventListener& listener);  // not owned
    OrientationStatus GetOrientationStatus() const;

    virtual result OnInitializing() { return E_SUCCESS; }
    virtual result OnTerminating() { return E_SUCCESS; }
    // Called when the form is drawn, after its layer was cleared and before
    // its controls are painted.
    virtual result OnDraw() { return E_SUCCESS; }

    Frame* GetFrame() const;

    // Platform-internal.
    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;
    void RaiseSoftkey(Softkey softkey);
    void RaiseOptionkey();
    void NotifyOrientation(OrientationStatus status);
    void DispatchTouch(TouchStatus status, const Osp::Graphics::Point& localPosition,
                       const TouchEventInfo& info) override;

private:
    struct SoftkeyState {
        Osp::Base::String text;
        int actionId = -1;
        std::vector<IActionEventListener*> listeners;  // not owned
    };

    bool m_constructed = false;
    Osp::Base::String m_title;
    bool m_hasSoftkeys = true;
    SoftkeyState m_softkeys[2];
    bool m_hasOptionkey = false;
    int m_optionkeyActionId = -1;
    std::vector<IActionEventListener*> m_optionkeyListeners;       // not owned
    std::vector<IOrientationEventListener*> m_orientationListeners;  // not owned
    Osp::Graphics::Color m_background = Osp::Graphics::Color(255, 255, 255);
    std::shared_ptr<Osp::Graphics::CanvasSurface> m_layer;  // pixels drawn through GetCanvasN
};

}}}  // namespace Osp::Ui::Controls
