#pragma once
// Names the pictures the simulator sees on screen: a picture whose pixels
// equal one of the app's resource pictures gets that file's name, a fully
// transparent one is "blank WxH", any other "WxH #hash" (the same pixels
// always give the same hash).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Osp { namespace Graphics {
class Bitmap;
}}  // namespace Osp::Graphics

namespace VunaSim {

class PictureNames {
public:
    // Decodes "/Res/<name>" for each name; files that cannot be read are skipped.
    void LoadResources(const std::vector<std::string>& names);
    // Decodes every PNG picture at the top of the app's resource folder.
    void LoadAllResources();
    // "" for no picture.
    std::string Describe(const Osp::Graphics::Bitmap* pBitmap) const;

    static std::uint64_t Hash(const Osp::Graphics::Bitmap& bitmap);

private:
    std::map<std::uint64_t, std::string> m_known;
};

}  // namespace VunaSim
