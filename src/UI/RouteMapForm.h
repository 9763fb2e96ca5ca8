#pragma once
// The route from the user to the advertised store on a map. The service
// paints the route map and the markers into the form's canvas, and the form
// draws the route's line between them (see MapForm for what is built). Its
// option key opens a menu whose one item, "Show Maneuvers", shows the
// turn-by-turn list; the back softkey returns to the landing page.
//
// Resource "IDF_ROUTE_MAP_FORM": a form with softkey 1 and an option key;
// the map covers its client area.
//
// Not built yet besides MapForm's part: the route's line and the progress
// and failure popups of a route calculation.

#include <memory>

#include "UI/MapForm.h"
#include "vuna/base/ArrayList.h"
#include "vuna/ui/controls/OptionMenu.h"

namespace Tavro {

class RouteMapForm : public MapForm {
public:
    RouteMapForm();
    ~RouteMapForm() override;

    // Also releases the option menu and the route's screen points.
    result OnTerminating() override;

    // Called on every switch to the route view; there is nothing to refresh.
    void RefreshButton() {}
    // Makes and shows the option menu, replacing one made before.
    void ShowOptionMenu();
    // Deletes the option menu.
    void HideOptionMenu();

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

protected:
    // The option key.
    bool InitializeControl() override;
    Osp::Locations::Services::IMaps* GetMap() const override;

private:
    static const int ROUTE_PAGE_BACK_BUTTON = BACK_BUTTON;
    static const int ROUTE_PAGE_SHOW_MANEUVERS_OPTION = 101;
    static const int ROUTE_PAGE_OPTION_MENU = 102;

    void ReleasePixelRoute();

    // The route in screen pixels as last painted (heap Points, deleted with
    // the list); null while there is none.
    std::unique_ptr<Osp::Base::Collection::ArrayList> m_pPixGeom;
    std::unique_ptr<Osp::Ui::Controls::OptionMenu> m_pOptionMenu;  // while it exists
};

}  // namespace Tavro
