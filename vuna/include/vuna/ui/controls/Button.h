#pragma once
// A push button. A touch pressed and released inside it raises its action id
// to its action listeners (after its touch listeners have seen the release);
// a release outside raises nothing, and neither does a press that a scroll
// panel takes over by dragging. It keeps its own copies of its face bitmaps.
//
// Drawn with the pressed face while pressed and the normal face otherwise,
// stretched over the button, its text centred on top. Without a face it is a
// grey rounded button (darker while pressed, faded while disabled).

#include <memory>

#include "vuna/base/ListenerList.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/Control.h"
#include "vuna/ui/IActionEventListener.h"

namespace Osp { namespace Graphics {
class FittedPicture;
}}  // namespace Osp::Graphics

namespace Osp { namespace Ui { namespace Controls {

class Button : public Control {
public:
    Button();
    ~Button() override;

    // E_INVALID_ARG for a negative size; E_INVALID_STATE when constructed already.
    result Construct(const Osp::Graphics::Rectangle& bounds, const Osp::Base::String& text);

    void SetText(const Osp::Base::String& text) { m_text = text; }
    Osp::Base::String GetText() const { return m_text; }
    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    // Copies; E_INVALID_ARG for an unconstructed bitmap.
    result SetNormalBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap);
    result SetPressedBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap);
    const Osp::Graphics::Bitmap* GetNormalBackgroundBitmap() const { return m_normal.get(); }
    const Osp::Graphics::Bitmap* GetPressedBackgroundBitmap() const { return m_pressed.get(); }
    bool IsPressed() const { return m_isPressed; }

    // A listener is registered once however often it is added. See
    // IActionEventListener.h for what arrives.
    result AddActionEventListener(IActionEventListener& listener);     // not owned
    result RemoveActionEventListener(IActionEventListener& listener);  // E_OBJ_NOT_FOUND when absent

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;
    void DispatchTouch(TouchStatus status, const Osp::Graphics::Point& localPosition,
                       const TouchEventInfo& info) override;
    void CancelTouch() override;

private:
    void RaiseAction();

    bool m_constructed = false;
    Osp::Base::String m_text;
    int m_actionId = -1;
    bool m_isPressed = false;
    std::unique_ptr<Osp::Graphics::Bitmap> m_normal;   // own copy
    std::unique_ptr<Osp::Graphics::Bitmap> m_pressed;  // own copy
    // The faces stretched over the button, kept between paints.
    std::unique_ptr<Osp::Graphics::FittedPicture> m_pFittedNormal;
    std::unique_ptr<Osp::Graphics::FittedPicture> m_pFittedPressed;
    Osp::Base::ListenerList<IActionEventListener> m_actionListeners;
};

}}}  // namespace Osp::Ui::Controls
