#pragma once
// The map with the user's position and the advertised store. The service
// paints the map and both markers into the form's canvas; the form follows
// the device's turns and returns to the landing page with its back softkey.
//
// Resource "IDF_STORE_MAP_FORM": a form with softkey 1; the map covers its
// client area.
//
// Built here: construction, initialisation (listeners, client area, canvas),
// the back softkey and the turns. Not built yet: painting (OnDraw), the
// store's position on showing (RefreshButton), and panning and zooming by
// touch; the service has no map views to work on yet (see
// QEXService::GetIMapsLocate).

#include <memory>

#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace Tavro {

class QEXService;

class StoreMapForm : public Osp::Ui::Controls::Form,
                     public virtual Osp::Ui::IActionEventListener,
                     public virtual Osp::Ui::IOrientationEventListener,
                     public virtual Osp::Ui::ITouchEventListener {
public:
    StoreMapForm();
    ~StoreMapForm() override;

    // Builds the form from its resource and takes the service; false (logged)
    // when either is missing.
    bool ConstructForm();
    // Success exactly when the form got a canvas for its client area.
    result OnInitializing() override;
    // Releases the canvas.
    result OnTerminating() override;

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    // With a locate map: takes the new client area, sizes the map to it and
    // takes a new canvas. Without one nothing changes.
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;

    void OnTouchPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                        const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchLongPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                            const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchReleased(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                         const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchMoved(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                      const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchDoublePressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                              const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchFocusIn(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                        const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchFocusOut(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                         const Osp::Ui::TouchEventInfo& touchInfo) override;

    // The client area; the service takes its size as the visible map area.
    Osp::Graphics::Rectangle m_clientArea;
    // The locate map's zoom level as the form last set it.
    int m_ZoomValue = 16;

private:
    static const int LOCATE_PAGE_BACK_BUTTON = 100;

    bool InitializeControl();
    // A canvas on the client area, replacing the one held.
    bool TakeCanvas();

    std::unique_ptr<Osp::Graphics::Canvas> m_pCanvas;  // over the client area; null until initialised
    Osp::Graphics::Point m_lastTouchMovedPosition;     // the previous touch of a drag
    QEXService* m_pQEXService = nullptr;               // the singleton; observed
};

}  // namespace Tavro
