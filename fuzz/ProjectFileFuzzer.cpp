// An arbitrary IDE project file through the launcher's rule for the SDK
// path, from a stream and from a file on disk. The path it gives must be
// what a plain reading of the rule gives (words split at blanks, cut to 99
// characters and at a zero byte; "sdk" first found at index 1 to 99; from
// after the first '>' to the last '<'), lie inside one word of the file, and
// fit the launcher's word buffer.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "ProjectFile.h"

namespace {

using javalaunch::kMaxProjectWordLength;

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The rule, read once more from its description.
std::string PlainReading(const std::string& text)
{
    std::string sdkPath;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        const std::size_t begin = at;
        while (at < text.size() && !IsBlank(text[at])) {
            ++at;
        }
        if (at == begin) {
            break;
        }
        std::string word = text.substr(begin, std::min(at - begin, kMaxProjectWordLength));
        word = word.substr(0, word.find('\0'));
        const std::size_t sdk = word.find("sdk");
        if (sdk == std::string::npos || sdk < 1 || sdk > 99) {
            continue;
        }
        const std::size_t firstClose = word.find('>');
        const std::size_t start = firstClose == std::string::npos ? 0 : firstClose + 1;
        const std::size_t lastOpen = word.rfind('<');
        const std::size_t end = lastOpen != std::string::npos && lastOpen >= start ? lastOpen : word.size();
        sdkPath = word.substr(start, end - start);
    }
    return sdkPath;
}

std::string ReadThroughFile(const std::string& text)
{
    return javalaunch::ReadSdkPathFromFile(WriteScratchFile(".vunaprj", text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(text);
    const std::string sdkPath = javalaunch::ReadSdkPath(stream);

    Require(sdkPath == PlainReading(text), "the SDK path differs from a plain reading of the rule");
    Require(sdkPath.size() <= kMaxProjectWordLength, "the SDK path is longer than a word");
    Require(text.find(sdkPath) != std::string::npos, "the SDK path is not a piece of the file");
    for (const char c : sdkPath) {
        Require(!IsBlank(c) && c != '\0', "the SDK path holds a blank or a zero byte");
    }
    Require(ReadThroughFile(text) == sdkPath, "the file on disk reads differently from the same text in memory");

    // The whole input as one word, however long or odd.
    const std::optional<std::string> fromWord = javalaunch::SdkPathFromWord(text);
    if (fromWord) {
        Require(text.find(*fromWord) != std::string::npos, "a word's SDK path is not a piece of the word");
    }
    return 0;
}
