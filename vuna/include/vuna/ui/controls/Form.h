#pragma once
// A full screen of an app: a title bar, a client area holding controls, and
// a softkey bar with two softkeys and an optional option key. Forms are
// built in two steps: the constructor does nothing that can fail; Construct
// builds the form from a UI resource of the app. When the form is added to
// the frame, OnInitializing runs; when it is removed, OnTerminating runs.
//
// Geometry (the form covers the whole screen; bars keep their height when
// the device turns):
//   high resolution (480 x 800): title bar 60, softkey bar 80 pixels;
//   low resolution (240 x 400):  title bar 30, softkey bar 40 pixels.
// The client area lies between the bars; a form without a title has no title
// bar and one without softkeys and option key no softkey bar. On the softkey
// bar softkey 0 is the left key, softkey 1 the right one (where screens put
// "Back"), and the option key lies between them. For example a
// high resolution form with both bars has the client area (0, 60, 480, 660)
// in portrait and (0, 60, 800, 340) in landscape.
//
// UI resources: "<resource folder>/<screen>/<resourceId>.xml", where
// <screen> is "480x800" or "240x400" by the device's screen profile (the one
// the frame was built with):
//   <form title="..." softkey0="..." softkey0Action="..." softkey1="Back" softkey1Action="100"
//         optionkey="true" optionkeyAction="..." background="#RRGGBB">
//     <label name="..." x=".." y=".." width=".." height=".." text="..." textSize=".." bold="true"
//            italic="true" align="left|center|right" color="#RRGGBB" background="#RRGGBB"/>
//     <button name="..." x=".." y=".." width=".." height=".." text="..." actionId=".."/>
//     <panel name="..." x=".." y=".." width=".." height=".." background="#RRGGBB"> ...children... </panel>
//     <scrollpanel name="..." x=".." y=".." width=".." height=".." background="#RRGGBB">
//       ...children, placed in the content (which may be taller than the panel)...
//     </scrollpanel>
//     <web name="..." x=".." y=".." width=".." height=".." url="..."/>
//   </form>
// Every attribute is optional except width and height. A title attribute
// (even empty) gives the form a title bar; softkey0, softkey1 or
// optionkey="true" give it a softkey bar. Colours are "#RRGGBB" or
// "#AARRGGBB"; numbers are decimal; booleans "true" or "false". Control
// bounds are relative to the client area (the panel's for its children);
// controls are added in document order, so later ones lie on top and a
// panel's children have the indexes of their order. An unknown
// element or attribute, or a value that does not parse, makes the resource
// malformed.
//
// Painting: the form's background colour, the title bar, the form's layer
// (what was painted through GetCanvasN), the controls, the softkey bar. The
// layer keeps its pixels between paints. When the form is redrawn (its
// RequestRedraw, Draw or Show, the frame's, becoming current, or the device
// turning) the layer is cleared to transparent and OnDraw runs to paint it
// again; RequestRedraw does this on the event thread or at the next render.
// A canvas's Show only puts the layer's pixels on screen, without OnDraw.

#include <memory>

#include "vuna/base/ListenerList.h"
#include "vuna/graphics/Color.h"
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
    // E_INVALID_DATA when it is malformed, E_INVALID_ARG for an empty id or
    // one holding '/', E_INVALID_STATE when constructed already. A failed
    // Construct leaves the form as it was.
    result Construct(const Osp::Base::String& resourceId);
    // A form without controls, for apps that build their screens in code;
    // the title bar is there when title is not empty. E_INVALID_STATE when
    // constructed already.
    result Construct(const Osp::Base::String& title, bool hasSoftkeys, bool hasOptionkey);
    // Until then the form takes no controls (AddControl gives E_INVALID_STATE).
    bool IsConstructed() const { return m_constructed; }

    void SetTitleText(const Osp::Base::String& title) { m_title = title; }
    Osp::Base::String GetTitleText() const { return m_title; }
    bool HasTitle() const { return m_hasTitle; }
    bool HasSoftkeys() const { return m_hasSoftkeys; }

    void SetSoftkeyText(Softkey softkey, const Osp::Base::String& text);
    Osp::Base::String GetSoftkeyText(Softkey softkey) const;
    void SetSoftkeyActionId(Softkey softkey, int actionId);
    int GetSoftkeyActionId(Softkey softkey) const;  // -1 when none was set
    // A listener is registered once however often it is added; E_INVALID_ARG
    // for an unknown softkey. See IActionEventListener.h for what arrives.
    result AddSoftkeyActionListener(Softkey softkey, IActionEventListener& listener);  // not owned
    result RemoveSoftkeyActionListener(Softkey softkey, IActionEventListener& listener);
    bool HasOptionkey() const { return m_hasOptionkey; }
    void SetOptionkeyActionId(int actionId);  // also gives the form an option key
    int GetOptionkeyActionId() const { return m_optionkeyActionId; }
    result AddOptionkeyActionListener(IActionEventListener& listener);  // not owned
    result RemoveOptionkeyActionListener(IActionEventListener& listener);

    void SetBackgroundColor(const Osp::Graphics::Color& color) { m_background = color; }
    Osp::Graphics::Color GetBackgroundColor() const { return m_background; }

    // The client area in the form's coordinates (below the title bar, above
    // the softkey bar); it changes with the orientation.
    Osp::Graphics::Rectangle GetClientAreaBounds() const override;
    // A canvas on the form's own layer, which covers the client area and is
    // painted under its controls; the caller deletes it. The Rectangle
    // overloads take the form's coordinates (GetClientAreaBounds gives the
    // whole layer). A canvas taken before the device turned paints on the
    // old layer, which is no longer shown: take a new one.
    Osp::Graphics::Canvas* GetCanvasN() const override;
    using Control::GetCanvasN;

    result AddOrientationEventListener(IOrientationEventListener& listener);  // not owned
    result RemoveOrientationEventListener(IOrientationEventListener& listener);
    // The frame's orientation; ORIENTATION_STATUS_NONE off a frame.
    OrientationStatus GetOrientationStatus() const;

    virtual result OnInitializing() { return E_SUCCESS; }
    virtual result OnTerminating() { return E_SUCCESS; }
    // Called when the form is redrawn, after its layer was cleared and before
    // its controls are painted.
    virtual result OnDraw() { return E_SUCCESS; }

    Frame* GetFrame() const;

    // Platform-internal.
    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;
    void RaiseSoftkey(Softkey softkey);
    void RaiseOptionkey();
    void NotifyOrientation(OrientationStatus status);
    // The key of the softkey bar under a point of the form: 0 or 1 for the
    // softkeys (left and right 40% of the bar), 2 for the option key (the
    // middle, when the form has one), -1 elsewhere.
    int GetKeyAt(const Osp::Graphics::Point& formPosition) const;
    // Redraws (clears the layer, runs OnDraw) at the next chance.
    void MarkDrawPending() { m_drawPending = true; }
    bool IsDrawPending() const { return m_drawPending; }
    // Clears the layer and runs OnDraw now.
    void RunDrawPass();

protected:
    Osp::Graphics::Rectangle GetLayerArea() const override;
    void UpdateContent() override;

private:
    struct SoftkeyState {
        Osp::Base::String text;
        int actionId = -1;
        Osp::Base::ListenerList<IActionEventListener> listeners;
    };

    void PaintTitleBar(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin);
    void PaintSoftkeyBar(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin);

    bool m_constructed = false;
    Osp::Base::String m_title;
    bool m_hasTitle = false;
    bool m_hasSoftkeys = false;
    SoftkeyState m_softkeys[2];
    bool m_hasOptionkey = false;
    int m_optionkeyActionId = -1;
    Osp::Base::ListenerList<IActionEventListener> m_optionkeyListeners;
    Osp::Base::ListenerList<IOrientationEventListener> m_orientationListeners;
    Osp::Graphics::Color m_background = Osp::Graphics::Color(255, 255, 255);
    bool m_drawPending = true;
};

}}}  // namespace Osp::Ui::Controls
