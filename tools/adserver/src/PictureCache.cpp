/*
 * Keeps every drawn PNG in a map keyed by NameFor's name, so Get draws each picture once and Find
 * serves only names Get has already filled.
 */
#include "PictureCache.h"

namespace adserver {

std::string PictureCache::NameFor(std::int64_t campaignId, PictureKind kind, PictureSize size)
{
    // Campaign 7, banner, 320x50 gives "c7-banner-320x50".
    return "c" + std::to_string(campaignId) + "-" + PictureKindName(kind) + "-" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

const std::string& PictureCache::Get(const Campaign& campaign, PictureKind kind, PictureSize size)
{
    const std::string name = NameFor(campaign.id, kind, size);
    auto found = m_pictures.find(name);
    if (found != m_pictures.end()) {
        return found->second;
    }
    // If Render throws, nothing is inserted. Map nodes never move and nothing is erased, so the
    // returned reference stays valid.
    return m_pictures.emplace(name, PictureMaker::Render(kind, campaign, size)).first->second;
}

const std::string* PictureCache::Find(const std::string& name) const
{
    auto found = m_pictures.find(name);
    return found == m_pictures.end() ? nullptr : &found->second;
}

}  // namespace adserver
