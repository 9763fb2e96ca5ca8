#pragma once
// The name the device's messages on the terminal start with: "vuna-sim", or
// the program of the app the device runs.

#include <string>

namespace VunaSim {

const std::string& GetProgramName();
// Set once, at the start of the program's main.
void SetProgramName(const std::string& name);

}  // namespace VunaSim
