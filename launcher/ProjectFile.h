#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace javalaunch {

// Words of the project file are read into a buffer of this many characters
// plus a terminator. A longer word is cut to its first 99 characters and the
// rest of it is dropped: it does not start a new word.
constexpr std::size_t kMaxProjectWordLength = 99;

// The SDK path a single word carries, or std::nullopt when the word does not
// qualify (no "sdk" in it, or the word begins with "sdk").
std::optional<std::string> SdkPathFromWord(const std::string& word);

// Applies the word rule to the whole text; the last qualifying word wins and
// the result is empty when no word qualifies.
std::string ReadSdkPath(std::istream& in);

// As ReadSdkPath, on the named file. A file that cannot be opened reads as
// empty: the launcher says nothing about it and the SDK path stays empty.
std::string ReadSdkPathFromFile(const std::string& fileName);

}  // namespace javalaunch
