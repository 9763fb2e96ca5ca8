#pragma once
// The route from the user to the advertised store on a map. The service
// paints the route map into the form's canvas, the form draws the route's
// line over it in red, and the service puts the user's and the store's pins
// on top (see MapForm for the gestures). While the route is being
// calculated a "Calculating Route..." popup shows, and "Route Calculation
// Failed..." when it could not be had; each has a "Close" button. The option
// key opens a menu whose one item, "Show Maneuvers", shows the turn-by-turn
// list; the back softkey returns to the landing page.
//
// Resource "IDF_ROUTE_MAP_FORM": a form with softkey 1 and an option key;
// the map covers its client area.

#include <memory>

#include "UI/MapForm.h"
#include "UI/RouteLine.h"
#include "vuna/base/ArrayList.h"
#include "vuna/ui/controls/OptionMenu.h"
#include "vuna/ui/controls/Popup.h"

namespace Tavro {

class RouteMapForm : public MapForm {
public:
    RouteMapForm();
    ~RouteMapForm() override;

    // Also releases the option menu, the popup and the route's screen points.
    result OnTerminating() override;

    // The map, the route's line, then (with a route) the pins.
    void Repaint(Osp::Graphics::Canvas* pCanvas) override;
    // The calculated route as a red line, 6 pixels wide, through the screen
    // points of its geometry; points on the pixel of the one before collapse
    // into it, and fewer than two points draw nothing.
    void DrawRouteGeometry(Osp::Graphics::Canvas* pCanvas);

    // Called on every switch to the route view; there is nothing to refresh.
    void RefreshButton() { Refresh(); }
    // Shows the "Calculating Route..." popup, and hears route answers again.
    void RouteCalculatingPopup();
    // The service heard the route answer: the progress popup goes and, on
    // failure, the failure popup shows while the route map is on screen;
    // nothing changes once the user closed a route popup.
    void HandleCalculatedRoute(bool isSuccess);
    // Makes and shows the option menu, replacing one made before.
    void ShowOptionMenu();
    // Deletes the option menu and the popup.
    void HideOptionMenu();

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // What the form shows above the map, for those who look at it.
    const Osp::Ui::Controls::Popup* GetPopup() const { return m_pPopup.get(); }
    const Osp::Base::Collection::IList* GetPixelRoute() const { return m_pixelRoute.Get(); }

protected:
    // The option key.
    bool InitializeMapControl() override;
    Osp::Locations::Services::IMaps* GetMap() const override;

private:
    static const int ROUTE_PAGE_BACK_BUTTON = BACK_BUTTON;
    static const int ROUTE_PAGE_SHOW_MANEUVERS_OPTION = 101;
    static const int ROUTE_PAGE_OPTION_MENU = 102;
    static const int ROUTE_PAGE_CLOSE_POPUP_BTN = 103;

    // Shows a popup with that title and a "Close" button, replacing the one shown.
    void ShowPopup(const wchar_t* title);

    // The route in screen pixels as last painted, kept for the next paint
    // while the map's view stays; forgotten with each route answer.
    ProjectedRouteLine m_pixelRoute;
    std::unique_ptr<Osp::Ui::Controls::Popup> m_pPopup;            // the route popup shown, if any
    bool m_bRouteCalculationCancelled = false;                     // the user closed a route popup
    std::unique_ptr<Osp::Ui::Controls::OptionMenu> m_pOptionMenu;  // while it exists
};

}  // namespace Tavro
