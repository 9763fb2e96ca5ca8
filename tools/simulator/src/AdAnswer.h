#pragma once
// What the simulator makes of an answer the ad server sent to a
// configuration request or a check-in, read off the wire as the device
// received it: the kind of answer the app was given, named as the events
// and the summary name it.

#include <string>

#include "vuna/base/DateTime.h"

namespace VunaSim {

class AdAnswer {
public:
    // "config" for a configuration; "text", "image" or "halvex" for an ad;
    // "empty" for a Halvex answer without its response element and
    // "expired" for one whose expiry date lies before now; "none" for
    // anything else (no ad, an error, an unknown type). complete says
    // whether body is the whole answer: the end of a long answer may not
    // have been kept.
    static std::string Kind(const std::string& body, bool complete, const Osp::Base::DateTime& now);

    // The expiry date of a Halvex answer, "YYYY.MM.DD.hh.mm.ss", lies before
    // now; a date that cannot be read counts as past.
    static bool IsExpired(const std::string& expiryDate, const Osp::Base::DateTime& now);

    AdAnswer() = delete;
};

}  // namespace VunaSim
