#include "ChildPipes.h"

#include "FatalError.h"

namespace javalaunch {

namespace {

void CloseOrDie(HANDLE& handle)
{
    if (!CloseHandle(handle)) {
        ReportFatalApiError("CloseHandle");
    }
    handle = nullptr;
}

HANDLE DuplicateWithinLauncher(HANDLE source, BOOL inheritable, const char* apiName)
{
    const HANDLE self = GetCurrentProcess();
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(self, source, self, &duplicate, 0, inheritable, DUPLICATE_SAME_ACCESS)) {
        ReportFatalApiError(apiName);
    }
    return duplicate;
}

}  // namespace

ChildPipes CreateChildPipes()
{
    // nLength is 12 in 32-bit builds; sizeof keeps it right in 64-bit ones.
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;

    ChildPipes pipes;
    HANDLE outputReadInheritable = nullptr;
    if (!CreatePipe(&outputReadInheritable, &pipes.outputWrite, &attributes, 0)) {
        ReportFatalApiError("CreatePipe");
    }
    pipes.errorWrite = DuplicateWithinLauncher(pipes.outputWrite, TRUE, "DuplicateHandle");

    HANDLE inputWriteInheritable = nullptr;
    if (!CreatePipe(&pipes.inputRead, &inputWriteInheritable, &attributes, 0)) {
        ReportFatalApiError("CreatePipe");
    }

    // The launcher's own ends must not be inherited: a tool holding the input
    // write end would never see the end of its input.
    pipes.outputRead = DuplicateWithinLauncher(outputReadInheritable, FALSE, "DupliateHandle");
    pipes.inputWrite = DuplicateWithinLauncher(inputWriteInheritable, FALSE, "DupliateHandle");
    CloseOrDie(outputReadInheritable);
    CloseOrDie(inputWriteInheritable);
    return pipes;
}

void CloseChildEnds(ChildPipes& pipes)
{
    CloseOrDie(pipes.outputWrite);
    CloseOrDie(pipes.inputRead);
    CloseOrDie(pipes.errorWrite);
}

}  // namespace javalaunch
