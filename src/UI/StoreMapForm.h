#pragma once
// The map with the user's position and the advertised store. The service
// paints the map and both markers into the form's canvas (see MapForm for
// what is built); the back softkey returns to the landing page.
//
// Resource "IDF_STORE_MAP_FORM": a form with softkey 1; the map covers its
// client area.

#include "UI/MapForm.h"

namespace Tavro {

class StoreMapForm : public MapForm {
public:
    StoreMapForm();
    ~StoreMapForm() override;

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    // The service paints the store map and both pins.
    void Repaint(Osp::Graphics::Canvas* pCanvas) override;
    // Called on every switch to the store map: the service fits the map
    // around the store and the user, and its zoom level becomes the form's.
    void Refresh() override;
    void RefreshButton() { Refresh(); }

protected:
    Osp::Locations::Services::IMaps* GetMap() const override;

private:
    static const int LOCATE_PAGE_BACK_BUTTON = BACK_BUTTON;
};

}  // namespace Tavro
