// Texts from the server cross into the platform as UTF-8 (ad texts, store
// names) and as addresses (click and web URLs). Invalid UTF-8 must be
// refused, valid UTF-8 must come back unchanged, and any address either
// parses into parts that parse again the same way or leaves the Uri as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"
#include "vuna/base/Uri.h"

namespace {

using Osp::Base::ByteBuffer;
using Osp::Base::String;
using Osp::Base::Utility::StringUtil;
using Osp::Base::Utility::Uri;

const String PREVIOUS_URI = L"http://ads.example.com:8080/checkin?lat=1#top";

// The UTF-8 round trip; true when text is valid UTF-8 up to its first zero.
bool CheckUtf8(const std::string& utf8, String& text)
{
    const result decoded = StringUtil::Utf8ToString(utf8, text);
    String viaPointer;
    const result decodedViaPointer = StringUtil::Utf8ToString(utf8.c_str(), viaPointer);
    Require(decoded == decodedViaPointer && text == viaPointer, "the two Utf8ToString overloads disagree");
    if (IsFailed(decoded)) {
        Require(text.IsEmpty(), "refused UTF-8 left text behind");
        return false;
    }
    const std::string valid = utf8.substr(0, utf8.find('\0'));
    std::unique_ptr<ByteBuffer> back(StringUtil::StringToUtf8N(text));
    Require(back != nullptr, "decoded UTF-8 did not encode again");
    Require(static_cast<std::size_t>(back->GetLimit()) == valid.size() + 1 &&
                std::memcmp(back->GetPointer(), valid.data(), valid.size()) == 0 &&
                back->GetPointer()[valid.size()] == 0,
            "the UTF-8 round trip changed the text");
    return true;
}

bool SameParts(const Uri& a, const Uri& b)
{
    return a.GetScheme() == b.GetScheme() && a.GetHost() == b.GetHost() && a.GetPort() == b.GetPort() &&
           a.GetPath() == b.GetPath() && a.GetQuery() == b.GetQuery() && a.GetFragment() == b.GetFragment() &&
           a.IsAbsolute() == b.IsAbsolute();
}

void CheckUri(const String& text)
{
    Uri previous;
    Require(!IsFailed(previous.SetUri(PREVIOUS_URI)), "the fixed address did not parse");
    Uri uri;
    Require(!IsFailed(uri.SetUri(PREVIOUS_URI)), "the fixed address did not parse");
    if (IsFailed(uri.SetUri(text))) {
        Require(uri.ToString() == PREVIOUS_URI && SameParts(uri, previous), "a refused address changed the Uri");
        return;
    }
    Require(uri.ToString() == text, "an accepted address is not kept as written");
    Require(uri.GetPort() >= -1 && uri.GetPort() <= 65535, "a port outside 0..65535");
    Require(uri.IsAbsolute() == !uri.GetScheme().IsEmpty(), "IsAbsolute disagrees with the scheme");
    Uri again;
    Require(!IsFailed(again.SetUri(uri.ToString())) && SameParts(uri, again), "an accepted address parses differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    String text;
    if (!CheckUtf8(utf8, text)) {
        // Each byte as one character, so the parser also meets what UTF-8
        // cannot give it.
        std::u16string widened;
        for (std::size_t i = 0; i < size; ++i) {
            widened.push_back(static_cast<char16_t>(data[i]));
        }
        text = String(widened);
    }
    CheckUri(text);
    return 0;
}
