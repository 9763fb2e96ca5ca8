/*
 * Gives on-screen bitmaps stable names by hashing their size and ARGB pixels. LoadResources or
 * LoadAllResources fills m_known with the hash of each decoded resource picture, and Describe
 * looks a bitmap's hash up there before falling back to "blank WxH" or "WxH #hash".
 */
#include "PictureNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "vuna/app/AppInfo.h"

#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace VunaSim {

namespace {

// FNV-1a over the size and the pixels, a pixel at a time: the simulator
// hashes the banner after every event, so this has to be quick.
std::uint64_t HashPixels(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    const std::uint64_t prime = 1099511628211ULL;
    std::uint64_t hash = 14695981039346656037ULL;
    // Width and height go in first, so the same pixel values in a 2x8 and a 4x4 bitmap hash
    // differently.
    hash = (hash ^ static_cast<std::uint32_t>(width)) * prime;
    hash = (hash ^ static_cast<std::uint32_t>(height)) * prime;
    const std::uint32_t* p = pixels.data();
    const std::uint32_t* const end = p + pixels.size();
    for (; p != end; ++p) {
        hash = (hash ^ *p) * prime;
    }
    return hash;
}

}  // namespace

std::uint64_t PictureNames::Hash(const Osp::Graphics::Bitmap& bitmap)
{
    return HashPixels(bitmap.GetWidth(), bitmap.GetHeight(), bitmap.ToArgb());
}

void PictureNames::LoadResources(const std::vector<std::string>& names)
{
    Osp::Media::Image decoder;
    // Without a decoder nothing is loaded, and every picture is then described by size and hash.
    if (IsFailed(decoder.Construct())) {
        return;
    }
    for (const std::string& name : names) {
        const std::unique_ptr<Osp::Graphics::Bitmap> bitmap(
            decoder.DecodeN(Osp::Base::String(("/Res/" + name).c_str()), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
        if (bitmap) {
            // A later name with the same hash overwrites an earlier one, so the last of names
            // wins.
            m_known[Hash(*bitmap)] = name;
        }
    }
}

void PictureNames::LoadAllResources()
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(Osp::App::AppInfo::GetResourceDir(), error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".png" && entry->is_regular_file(error)) {
            names.push_back(entry->path().filename().string());
        }
    }
    // The same pixels in two files get the name that sorts first, whatever the folder's order.
    std::sort(names.rbegin(), names.rend());
    // The reversed order puts the name that sorts first at the end, so it is the one that
    // overwrites in LoadResources.
    LoadResources(names);
}

std::string PictureNames::Describe(const Osp::Graphics::Bitmap* pBitmap) const
{
    if (pBitmap == nullptr || !pBitmap->IsConstructed()) {
        return std::string();
    }
    const std::string size = std::to_string(pBitmap->GetWidth()) + "x" + std::to_string(pBitmap->GetHeight());
    const std::vector<std::uint32_t> pixels = pBitmap->ToArgb();
    const std::uint64_t hash = HashPixels(pBitmap->GetWidth(), pBitmap->GetHeight(), pixels);
    const auto known = m_known.find(hash);
    if (known != m_known.end()) {
        return known->second;
    }
    bool blank = true;
    for (std::size_t i = 0; i < pixels.size() && blank; ++i) {
        // Blank means every alpha byte (the top 8 bits of ARGB) is zero; a bitmap with no pixels
        // counts as blank.
        blank = (pixels[i] >> 24) == 0;
    }
    if (blank) {
        return "blank " + size;
    }
    char hex[20];
    // Folds the 64-bit hash into 32 bits by XOR-ing the high half into the low half, printed as 8
    // hex digits.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
    return size + " #" + hex;
}

}  // namespace VunaSim
