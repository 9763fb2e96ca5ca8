#pragma once

#include <windows.h>

#include <string>

#include "ChildPipes.h"

namespace javalaunch {

// Starts the tool in a console of its own with its standard handles on the
// pipes. Returns the process handle, which the caller waits on for the exit
// code and closes. A failure ends the launcher with the fatal report.
HANDLE LaunchChild(const std::string& commandLine, const ChildPipes& pipes);

}  // namespace javalaunch
