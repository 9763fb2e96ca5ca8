#pragma once

#include "Campaign.h"
#include "ContentSizes.h"
#include "PictureMaker.h"

#include <cstdint>
#include <map>
#include <string>

namespace adserver {

// The PNG pictures the server hands out, drawn once per campaign, kind and size and kept
// for the server's life. Image ads point at them by name (GET /images/<name>.png); Halvex
// ads carry them inline. Only pictures that were drawn can be fetched, so a client cannot
// make the server draw arbitrary sizes.
class PictureCache {
public:
    static std::string NameFor(std::int64_t campaignId, PictureKind kind, PictureSize size);

    // The picture, drawn on first use.
    const std::string& Get(const Campaign& campaign, PictureKind kind, PictureSize size);

    // A picture drawn before, by name (without ".png"); null when unknown.
    const std::string* Find(const std::string& name) const;

    std::size_t Size() const { return m_pictures.size(); }

private:
    std::map<std::string, std::string> m_pictures;
};

}  // namespace adserver
