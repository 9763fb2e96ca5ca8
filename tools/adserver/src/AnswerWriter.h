#pragma once

#include "Campaign.h"
#include "ContentSizes.h"
#include "PictureMaker.h"

#include <ctime>
#include <string>
#include <vector>

namespace adserver {

// A picture of a Halvex ad: Base64 PNG text carried inline, or the address to fetch it from.
struct HalvexPicture {
    enum class Form { Data, Url };
    PictureKind kind = PictureKind::Banner;
    Form form = Form::Data;
    std::string content;
    PictureSize size;
};

// Writes the answers in the layout the library reads. The library finds most values by
// plain text search, the first occurrence winning, so the layout is strict:
// - the root of an ad answer is written `<ad type="...">`, type attribute first, in double
//   quotes, and nothing before it holds `<ad type="`;
// - each single-valued Halvex field is an element whose whole content is one CDATA section,
//   and each element name occurs once, so the first occurrence is the right one;
// - Halvex pictures are consecutive `image` elements under ad/xhtml/ilapresponse/message,
//   each with `data` or `url` first and `type` last.
class AnswerWriter {
public:
    static std::string Configuration(int intervalSeconds);
    static std::string Error(const std::string& message);
    static std::string TextAd(const Campaign& campaign);
    static std::string ImageAd(const Campaign& campaign, const std::string& pictureUrl, PictureSize size);
    static std::string HalvexAd(const Campaign& campaign, const std::vector<HalvexPicture>& pictures);
    static std::string ReportAccepted(const std::string& endUserId);
    static std::string ReportRejected(const std::string& message);

    // "YYYY.MM.DD.hh.mm.ss" in UTC, the layout of the library's own time stamps.
    static std::string ExpiryDate(std::time_t when);

    // The text of an image's type element. The library takes the first character of a type
    // text as the digit only when the text is longer than one character (a lone "1" would read
    // as 4), so the digit is followed by a readable name: "1-banner", "3-coupon".
    static std::string ImageTypeText(PictureKind kind);

    static std::string Escape(const std::string& text);
    static std::string Cdata(const std::string& text);
};

}  // namespace adserver
