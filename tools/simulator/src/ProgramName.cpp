/*
 * Keeps the program name in a function-local static, defaulting to "vuna-sim", readable before
 * main sets it.
 */
#include "ProgramName.h"

namespace VunaSim {

namespace {

std::string& Name()
{
    static std::string name = "vuna-sim";
    return name;
}

}  // namespace

const std::string& GetProgramName()
{
    return Name();
}

void SetProgramName(const std::string& name)
{
    Name() = name;
}

}  // namespace VunaSim
