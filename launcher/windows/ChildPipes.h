#pragma once

#include <windows.h>

namespace javalaunch {

// The two anonymous pipes between the launcher and the tool.
struct ChildPipes {
    HANDLE outputRead = nullptr;   // launcher reads what the tool writes; not inheritable
    HANDLE outputWrite = nullptr;  // tool's standard output
    HANDLE errorWrite = nullptr;   // tool's standard error: an inheritable duplicate of outputWrite
    HANDLE inputRead = nullptr;    // tool's standard input
    HANDLE inputWrite = nullptr;   // launcher writes what is typed; not inheritable
};

// Creates both pipes so that only the tool's three ends can be inherited.
// Any failing call ends the process with the fatal report.
ChildPipes CreateChildPipes();

// Closes the launcher's copies of the tool's three ends once the tool holds
// them; until then the output pipe could not break when the tool exits.
void CloseChildEnds(ChildPipes& pipes);

}  // namespace javalaunch
