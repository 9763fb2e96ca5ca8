#pragma once
// What a map view tells its listener. Every call comes on the event thread,
// never inside a call of the view itself. The listener may delete the view
// (or the provider) inside any call; nothing reaches it for a view that has
// been deleted.

#include "vuna/base/Result.h"
#include "vuna/base/String.h"

namespace Osp { namespace Locations { namespace Services {

class IMaps;

class IMapServiceListener {
public:
    virtual ~IMapServiceListener() = default;
    // The view's imagery requests were dropped before they were answered.
    // This platform's views keep every request they start, so it does not
    // raise this.
    virtual void OnMapRequestAborted(const IMaps& map) = 0;
    // A piece of imagery for the view could not be had (the host failed,
    // refused, timed out or sent something unreadable); the view shows the
    // neutral background there and asks again later.
    virtual void OnMapRequestErrorOccurred(const IMaps& map, result r, const Osp::Base::String& errorCode,
                                           const Osp::Base::String& errorMsg) = 0;
    // New imagery for the view arrived: drawing it again shows more.
    virtual void OnMapContentUpdated(const IMaps& map) = 0;
};

}}}  // namespace Osp::Locations::Services
