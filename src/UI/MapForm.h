#pragma once
// What the store map and the route map share: a form whose client area is
// one of the service's map views, painted into a canvas the form holds,
// which follows the device's turns; softkey 1 is the back key.
//
// A drag pans the map with the finger; a double press (or a touch focus
// leaving) zooms in one level, a long press (or a touch focus coming in)
// zooms out one level, within the service's zoom bounds. Without the
// service's map view the gestures do nothing.

#include <memory>

#include "UI/LibraryForm.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Locations { namespace Services {
class IMaps;
}}}  // namespace Osp::Locations::Services

namespace Tavro {

class MapForm : public LibraryForm,
                public virtual Osp::Ui::IOrientationEventListener,
                public virtual Osp::Ui::ITouchEventListener {
public:
    ~MapForm() override;

    // Also releases the canvas.
    result OnTerminating() override;
    // Paints the form's canvas (Repaint).
    result OnDraw() override;
    // What the form shows, painted into pCanvas.
    virtual void Repaint(Osp::Graphics::Canvas* pCanvas) = 0;

    // With the form's map view: takes the new client area, sizes the map to
    // it and takes a new canvas. Without one nothing changes.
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
    // The map's zoom level as last set (by the form or, fitting the map, by
    // the service).
    int m_ZoomValue = 16;

protected:
    static const int BACK_BUTTON = 100;  // softkey 1

    // className names the form in its log messages; resourceId is its UI
    // resource.
    MapForm(const char* className, const wchar_t* resourceId);
    // The gestures, the turns, the subclass's own steps, then a canvas on
    // the client area: success exactly when the form got one.
    bool InitializeControl() final;
    // The steps the subclass adds to initialisation.
    virtual bool InitializeMapControl() { return true; }
    // The service's map view the form shows; null while there is none.
    virtual Osp::Locations::Services::IMaps* GetMap() const = 0;
    Osp::Graphics::Canvas* GetCanvas() const { return m_pCanvas.get(); }

private:
    // A canvas on the client area, replacing the one held.
    bool TakeCanvas();
    // Sets the map's zoom to m_ZoomValue + step when that stays within the
    // service's bounds, and redraws; otherwise nothing changes.
    void StepZoom(int step);

    std::unique_ptr<Osp::Graphics::Canvas> m_pCanvas;  // over the client area; null until initialised
    Osp::Graphics::Point m_lastTouchMovedPosition;     // the previous touch of a drag
};

}  // namespace Tavro
