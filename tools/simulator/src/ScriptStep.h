#pragma once
// One step of a simulator script, as parsed from its line.

#include <cstdint>
#include <string>

namespace VunaSim {

enum class StepKind {
    Wait,              // waitMs of simulated time
    TapBanner,         // the centre of the current form's banner
    TapPoint,          // x, y on the screen
    TapName,           // name: a control's name or caption on screen (see ScreenSearch.h)
    Drag,              // x, y to x2, y2 on the screen: press, moves, release
    DoublePress,       // x, y on the screen
    Gps,               // latitude, longitude: the device's GPS position
    Key,               // key
    Rotate,            // landscape
    Form,              // secondForm
    HostCheckin,       // latitude, longitude, keyword
    HostPersist,       // latitude, longitude, keyword
    HostPersistTimer,  // milliseconds
    HostStopPersist,
    HostRelease,
    Shot,  // name (of the PNG, without .png), caption (what the picture shows; may be empty)
};

// The device's keys by the platform's names: softkey 0 (left), softkey 1
// (right, "Back" on most screens) and the option key between them.
enum class StepKey { Softkey0, Softkey1, Option };

struct ScriptStep {
    StepKind kind = StepKind::Wait;
    int line = 0;      // 1-based line in the script
    std::string text;  // the line as written, trimmed
    std::int64_t waitMs = 0;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    std::string name;
    std::string caption;
    StepKey key = StepKey::Softkey0;
    bool landscape = false;
    bool secondForm = false;
    double latitude = 0;
    double longitude = 0;
    std::string keyword;
    int milliseconds = 0;
};

}  // namespace VunaSim
