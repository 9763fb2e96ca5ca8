/*
 * Scans a project file for the SDK path: ReadSdkPathFromFile opens it and ReadSdkPath feeds each
 * whitespace-separated word, read through ReadBoundedWord into a fixed stack buffer, to
 * SdkPathFromWord, keeping the last match.
 */
#include "ProjectFile.h"

#include <cctype>
#include <fstream>

namespace javalaunch {

namespace {

bool IsWordSeparator(int c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Same separators as formatted stream input, but the buffer can never be
// overrun: characters beyond the bound are read and discarded.
bool ReadBoundedWord(std::istream& in, char (&buffer)[kMaxProjectWordLength + 1])
{
    std::streambuf* source = in.rdbuf();
    if (source == nullptr) {
        return false;
    }
    using Traits = std::istream::traits_type;
    int c = source->sgetc();
    while (!Traits::eq_int_type(c, Traits::eof()) && IsWordSeparator(c)) {
        c = source->snextc();
    }
    std::size_t length = 0;
    while (!Traits::eq_int_type(c, Traits::eof()) && !IsWordSeparator(c)) {
        // Past the bound, characters are consumed but not stored, so a long word still ends only
        // at whitespace.
        if (length < kMaxProjectWordLength) {
            buffer[length++] = Traits::to_char_type(c);
        }
        c = source->snextc();
    }
    // An empty word at end of input returns false, which ends ReadSdkPath's loop.
    buffer[length] = '\0';
    return length > 0;
}

}  // namespace

std::optional<std::string> SdkPathFromWord(const std::string& word)
{
    const std::size_t tag = word.find("sdk");
    // The bound matters only for direct callers; words read from the file never exceed 99
    // characters.
    if (tag == std::string::npos || tag == 0 || tag > kMaxProjectWordLength) {
        return std::nullopt;
    }
    // E.g. "<sdk>C:\SDK</sdk>": the first '>' at 4 gives start 5 and the last '<' is at 11, so the
    // result is "C:\SDK".
    const std::size_t openEnd = word.find('>');
    const std::size_t start = openEnd == std::string::npos ? 0 : openEnd + 1;
    const std::size_t closeStart = word.rfind('<');
    if (closeStart != std::string::npos && closeStart >= start) {
        return word.substr(start, closeStart - start);
    }
    return word.substr(start);
}

std::string ReadSdkPath(std::istream& in)
{
    std::string sdkPath;
    char buffer[kMaxProjectWordLength + 1];
    while (ReadBoundedWord(in, buffer)) {
        if (std::optional<std::string> path = SdkPathFromWord(buffer)) {
            sdkPath = std::move(*path);
        }
    }
    return sdkPath;
}

std::string ReadSdkPathFromFile(const std::string& fileName)
{
    std::ifstream file(fileName);
    if (!file) {
        return std::string();
    }
    return ReadSdkPath(file);
}

}  // namespace javalaunch
