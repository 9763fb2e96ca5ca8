/*
 * Draws a campaign's banner, landing, coupon or icon picture at a requested size and encodes it as
 * PNG bytes. Render checks the size and makes an image surface. If FileFor names a file for that
 * kind, PictureFile paints it; otherwise a Draw function for the kind builds a picture from the
 * campaign's colour, names and texts. All text goes through DrawFittedText, which sizes it to a
 * box. The surface is then streamed into a string through AppendToString. ReleaseFontCaches stands
 * apart and is meant for process end.
 */
#include "PictureMaker.h"

#include "PictureFile.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <memory>
#include <stdexcept>

namespace adserver {
namespace {

// Largest side Render will create, in pixels; this is half PictureFile's 4096 limit on source
// pictures.
constexpr int MAX_SIDE = 2048;
const char* const FONT = "DejaVu Sans";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

struct Rgb {
    double r, g, b;
};

Rgb ColourOf(std::uint32_t colour)
{
    // Converts 0xRRGGBB to channel fractions: 0x3366CC gives (0.2, 0.4, 0.8).
    return Rgb{((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0};
}

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The first character of a UTF-8 text, whole: cairo refuses a cut sequence.
std::string FirstCharacter(const std::string& text)
{
    std::size_t length = text.empty() ? 0 : 1;
    // Continuation bytes match 10xxxxxx. For "Élan" (C3 89 ...) the length stops at 2; an empty
    // text gives an empty result.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return text.substr(0, length);
}

// Centres the text on (cx, cy) at the largest size up to maxHeight that fits maxWidth.
void DrawFittedText(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth, double maxHeight,
                    bool bold)
{
    // Empty text, or a box of one pixel or less, draws nothing. This also covers the negative
    // width a very narrow banner produces.
    if (text.empty() || maxWidth <= 1 || maxHeight <= 1) {
        return;
    }
    cairo_select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double size = maxHeight;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Shrinks the font once, in proportion, taking width as linear in font size: text 250 wide at
    // size 40 in a 100-wide box gives size 16. The size only falls, so the height stays within
    // maxHeight.
    if (extents.width > maxWidth && extents.width > 0) {
        size *= maxWidth / extents.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Extents are measured from the current point, so subtracting the bearings centres the ink box
    // itself rather than the advance.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

void DrawBanner(cairo_t* cr, const Campaign& c, double w, double h)
{
    const Rgb main = ColourOf(c.colour);
    SetColour(cr, main);
    cairo_paint(cr);
    // A lighter band on the left carries the advertiser's initial, like a logo.
    SetColour(cr, Rgb{1, 1, 1}, 0.25);
    // Draws a square h wide at the left. Text starts 0.2h past it and keeps 0.2h from the right
    // edge: 320x50 gives textLeft 60 and textWidth 250.
    cairo_rectangle(cr, 0, 0, h, h);
    cairo_fill(cr);
    SetColour(cr, Rgb{1, 1, 1});
    DrawFittedText(cr, FirstCharacter(c.advertiserName), h / 2, h / 2, h * 0.7, h * 0.7, true);
    // adText comes first and introText is the fallback. With neither, the name alone is drawn
    // larger on the centre line.
    const std::string& line = c.adText.empty() ? c.introText : c.adText;
    const double textLeft = h + h * 0.2;
    const double textWidth = w - textLeft - h * 0.2;
    if (line.empty()) {
        DrawFittedText(cr, c.advertiserName, textLeft + textWidth / 2, h / 2, textWidth, h * 0.5, true);
    } else {
        DrawFittedText(cr, c.advertiserName, textLeft + textWidth / 2, h * 0.33, textWidth, h * 0.36, true);
        DrawFittedText(cr, line, textLeft + textWidth / 2, h * 0.74, textWidth, h * 0.26, false);
    }
}

void DrawLanding(cairo_t* cr, const Campaign& c, double w, double h)
{
    const Rgb main = ColourOf(c.colour);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
    cairo_paint(cr);
    SetColour(cr, main);
    cairo_rectangle(cr, 0, 0, w, h * 0.22);
    cairo_fill(cr);
    SetColour(cr, Rgb{1, 1, 1});
    DrawFittedText(cr, c.advertiserName, w / 2, h * 0.11, w * 0.9, h * 0.13, true);
    SetColour(cr, main, 0.85);
    cairo_arc(cr, w / 2, h * 0.52, h * 0.2, 0, 2 * 3.14159265358979);
    cairo_fill(cr);
    SetColour(cr, Rgb{1, 1, 1});
    DrawFittedText(cr, FirstCharacter(c.advertiserName), w / 2, h * 0.52, h * 0.25, h * 0.25, true);
    SetColour(cr, Rgb{0.15, 0.15, 0.15});
    DrawFittedText(cr, c.introText.empty() ? c.storeName : c.introText, w / 2, h * 0.85, w * 0.9, h * 0.09, false);
}

void DrawCoupon(cairo_t* cr, const Campaign& c, double w, double h)
{
    const Rgb main = ColourOf(c.colour);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    SetColour(cr, main);
    // Dashes of w/24 with w/48 gaps and a line of w/60+1 make the border scale with the picture.
    // The dash is cleared after the stroke so it does not stay on the context.
    const double dash[] = {w / 24, w / 48};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, w / 60 + 1);
    cairo_rectangle(cr, w * 0.05, h * 0.05, w * 0.9, h * 0.9);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    DrawFittedText(cr, "COUPON", w / 2, h * 0.22, w * 0.7, h * 0.12, true);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    DrawFittedText(cr, c.couponCode.empty() ? c.advertiserName : c.couponCode, w / 2, h * 0.5, w * 0.8, h * 0.16, true);
    SetColour(cr, main);
    DrawFittedText(cr, c.advertiserName, w / 2, h * 0.76, w * 0.8, h * 0.09, false);
}

void DrawIcon(cairo_t* cr, const Campaign& c, double w, double h)
{
    // A map pin on a transparent ground: a round head over a point at the bottom centre.
    const double radius = w * 0.36;
    const double cx = w / 2;
    const double cy = radius + h * 0.04;
    SetColour(cr, ColourOf(c.colour));
    cairo_move_to(cr, cx, h);
    cairo_line_to(cr, cx - radius * 0.8, cy + radius * 0.5);
    // Cairo angles grow clockwise on screen, so the arc runs from the lower left (2.5 rad) over
    // the top to the lower right (0.64 rad past a full turn). close_path then draws the right edge
    // back down to the point.
    cairo_arc(cr, cx, cy, radius, 2.5, 2 * 3.14159265358979 + 0.64);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, cx, cy, radius * 0.4, 0, 2 * 3.14159265358979);
    cairo_fill(cr);
}

const std::string& FileFor(PictureKind kind, const Campaign& c)
{
    switch (kind) {
    case PictureKind::Landing:
        return c.landingFile;
    case PictureKind::Coupon:
        return c.couponFile;
    case PictureKind::Icon:
        return c.iconFile;
    case PictureKind::Banner:
        break;
    }
    // Banner, and any value outside the enum, uses bannerFile.
    return c.bannerFile;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    // Called from C: nothing may escape.
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

const char* PictureKindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Banner:
        return "banner";
    case PictureKind::Landing:
        return "landing";
    case PictureKind::Coupon:
        return "coupon";
    case PictureKind::Icon:
        return "icon";
    }
    // Reached only for values outside the enum.
    return "banner";
}

void PictureMaker::ReleaseFontCaches()
{
    // The map painter's names go through pango, whose font map holds cairo fonts: it goes first.
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

std::string PictureMaker::Render(PictureKind kind, const Campaign& campaign, PictureSize size)
{
    if (size.width <= 0 || size.height <= 0 || size.width > MAX_SIDE || size.height > MAX_SIDE) {
        throw std::runtime_error("picture size out of range");
    }
    // Only the icon needs a transparent ground; the others are opaque and so come out as
    // smaller RGB files.
    const cairo_format_t format = kind == PictureKind::Icon ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(format, size.width, size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a picture surface");
    }
    {
        // The context lives in its own block so it is destroyed before the surface is flushed and
        // written. An exception from drawing or from PictureFile::Paint frees both the context and
        // the surface.
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        const double w = size.width;
        const double h = size.height;
        const std::string& file = FileFor(kind, campaign);
        if (!file.empty()) {
            // A picture narrower or wider than the size asked for stands on white (the icon
            // on its transparent ground).
            if (kind != PictureKind::Icon) {
                cairo_set_source_rgb(cr.get(), 1, 1, 1);
                cairo_paint(cr.get());
            }
            PictureFile::Paint(cr.get(), file, w, h);
        } else {
            switch (kind) {
        case PictureKind::Banner:
            DrawBanner(cr.get(), campaign, w, h);
            break;
        case PictureKind::Landing:
            DrawLanding(cr.get(), campaign, w, h);
            break;
        case PictureKind::Coupon:
            DrawCoupon(cr.get(), campaign, w, h);
            break;
        case PictureKind::Icon:
            DrawIcon(cr.get(), campaign, w, h);
            break;
        }
        }
        // Cairo records errors in the context instead of returning them, so one check after all
        // drawing catches any failure.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
        }
    }
    // Flushing finishes pending drawing before the pixels are read for encoding.
    cairo_surface_flush(surface.get());
    std::string png;
    // AppendToString receives &png as its closure and appends each chunk cairo writes.
    if (cairo_surface_write_to_png_stream(surface.get(), AppendToString, &png) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write the picture as PNG");
    }
    return png;
}

}  // namespace adserver
