#pragma once
// Strict number parsing for the command line and the script: the whole text
// must be the number, or it is refused.

#include <cstdint>
#include <string>

namespace VunaSim {

// A finite decimal number ("39.95", "-75", "1e3").
bool ParseDouble(const std::string& text, double& value);
// A decimal integer in the range of int ("-5000", "120000").
bool ParseInt(const std::string& text, int& value);
// The text without blanks (spaces, tabs, CR) at either end.
std::string Trim(const std::string& text);

}  // namespace VunaSim
