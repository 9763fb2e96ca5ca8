#pragma once
// A message from the page, read from its JSON text: what the person did on
// the device in the browser. Anything malformed or unknown is an error
// result, never an exception; a message that carries a numeric "id" keeps
// it even when the rest is wrong, so that the page can be told.

#include <string>

#include "ScriptStep.h"
#include "SimOptions.h"

namespace VunaSim {

enum class CommandKind { Touch, Key, Rotate, Profile, Form, Speed, Locate, Step };
enum class TouchPhase { Pressed, Moved, Released, Long, Double };

struct BrowserCommand {
    static constexpr double MAX_SPEED = 60.0;

    CommandKind kind = CommandKind::Touch;
    bool hasId = false;
    std::string id;  // the page's number, as it wrote it (a JSON number)
    TouchPhase phase = TouchPhase::Pressed;
    int x = 0;
    int y = 0;
    StepKey key = StepKey::Softkey0;
    ScreenChoice profile = ScreenChoice::High;
    double speed = 1.0;
    std::string text;  // the name to locate, or the step line

    // False with a message (and command.id set when the message had one).
    static bool Parse(const std::string& json, BrowserCommand& command, std::string& error);
};

}  // namespace VunaSim
