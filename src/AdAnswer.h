#pragma once
// One answer of the ad server, read once into a value: its kind, as its ad
// type marker (or its configuration element) says, and what that kind
// carries. Reading does no I/O and touches nothing of the service; the
// request handler stores the value into the current-ad record.

#include <string>

#include "QEXConstants.h"
#include "QEXResponse.h"

namespace Tavro {

struct AdAnswer {
    // error for an answer that names no kind the library knows.
    EAdType type = error;
    // What a text, image or Halvex answer carries, in the fields of the
    // current-ad record: a text ad's text and click address; an image ad's
    // picture address, alternative text, size and click address; a Halvex
    // ad's fields, action data, pictures (owned here until stored) and
    // offered actions. Only the fields of the answer's kind are set.
    QEXEndUserCheckinResponse ad;
    // A Halvex answer without its ilapresponse element, or one whose expiry
    // date has passed (or is missing): nothing more of it is read.
    bool halvexEmpty = false;
    bool halvexExpired = false;
    // A configuration answer: the rotation interval's text (whole seconds),
    // when it has one.
    bool hasInterval = false;
    std::string intervalText;
};

// Reads an answer of the ad server. A Halvex answer's pictures and
// actions come from a tree parsed in place: the answer is modified then, and of no
// further use.
void ReadAdAnswer(std::string& answer, AdAnswer& out);

// The Halvex part alone: the fields, action data, pictures and offered
// actions of the answer into ad (parsed in place as above).
void ReadHalvexAd(std::string& answer, QEXEndUserCheckinResponse& ad);

// Moves what ReadHalvexAd reads from one record into another; the pictures
// the other held are deleted.
void StoreHalvexAd(QEXEndUserCheckinResponse& from, QEXEndUserCheckinResponse& to);

}  // namespace Tavro
