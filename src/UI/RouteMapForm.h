#pragma once
// The route from the user to the advertised store on a map. The service
// paints the route map and the markers into the form's canvas; the form
// draws the route's line between them. Its option key opens a menu whose one
// item, "Show Maneuvers", shows the turn-by-turn list; the back softkey
// returns to the landing page.
//
// Resource "IDF_ROUTE_MAP_FORM": a form with softkey 1 and an option key;
// the map covers its client area.
//
// Built here: construction, initialisation (listeners, keys, client area,
// canvas), the keys and the option menu, and the turns. Not built yet:
// painting (OnDraw and the route's line), the progress and failure popups
// of a route calculation, and panning and zooming by touch; the service has
// no route map or route to work on yet (see QEXService::GetIMapsRoute).

#include <memory>

#include "vuna/base/ArrayList.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/OptionMenu.h"

namespace Tavro {

class QEXService;

class RouteMapForm : public Osp::Ui::Controls::Form,
                     public virtual Osp::Ui::IActionEventListener,
                     public virtual Osp::Ui::IOrientationEventListener,
                     public virtual Osp::Ui::ITouchEventListener {
public:
    RouteMapForm();
    ~RouteMapForm() override;

    // Builds the form from its resource and takes the service; false (logged)
    // when either is missing.
    bool ConstructForm();
    // Success exactly when the form got a canvas for its client area.
    result OnInitializing() override;
    // Releases the option menu, the route's screen points and the canvas.
    result OnTerminating() override;

    // Called on every switch to the route view; there is nothing to refresh.
    void RefreshButton() {}
    // Makes and shows the option menu, replacing one made before.
    void ShowOptionMenu();
    // Deletes the option menu.
    void HideOptionMenu();

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    // With a route map: takes the new client area, sizes the map to it and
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
    // The route map's zoom level; the service writes the level that fits the
    // route whenever it fits the map to it.
    int m_ZoomValue = 16;

private:
    static const int ROUTE_PAGE_BACK_BUTTON = 100;
    static const int ROUTE_PAGE_SHOW_MANEUVERS_OPTION = 101;
    static const int ROUTE_PAGE_OPTION_MENU = 102;

    bool InitializeControl();
    // A canvas on the client area, replacing the one held.
    bool TakeCanvas();
    void ReleasePixelRoute();

    std::unique_ptr<Osp::Graphics::Canvas> m_pCanvas;  // over the client area; null until initialised
    Osp::Graphics::Point m_lastTouchMovedPosition;     // the previous touch of a drag
    // The route in screen pixels as last painted (heap Points the list's
    // owner deletes); null while there is none.
    std::unique_ptr<Osp::Base::Collection::ArrayList> m_pPixGeom;
    QEXService* m_pQEXService = nullptr;                           // the singleton; observed
    std::unique_ptr<Osp::Ui::Controls::OptionMenu> m_pOptionMenu;  // while it exists
};

}  // namespace Tavro
