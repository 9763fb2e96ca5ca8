// Draws the library's own pictures, which every app's resource folder
// carries: the banner button faces, the failure banners and the map pins.
// Run at build time:
//   tavro-library-pictures OUTPUT_FOLDER
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// A colour as three channels, each in 0..1, the range the cairo source calls take.
struct Rgb {
    double r, g, b;
};

// Masks each byte of a 0xRRGGBB value and scales it to 0..1. For example, 0x80FF00 gives r =
// 128/255 ≈ 0.502, g = 1.0 and b = 0. Bits above the low 24 are dropped by the masks.
Rgb Hex(unsigned value)
{
    return Rgb{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// Scales every channel by factor, so factors below 1 darken. Nothing clamps the result, so a
// factor above 1 could push a channel past 1.
Rgb Darker(const Rgb& c, double factor)
{
    return Rgb{c.r * factor, c.g * factor, c.b * factor};
}

void SetColor(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Traces a closed rounded rectangle as four quarter arcs, starting at the top-right corner. Cairo
// joins each arc to the end of the last with a straight line, which draws the straight sides.
// new_sub_path keeps the shape from being joined to any earlier current point. radius must be at
// most half of w and h, or the corners overlap.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Text centred on (cx, cy), in pixels of height size.
void CentredText(cairo_t* cr, const std::string& text, double size, bool bold, double cx, double cy)
{
    // Measures the laid-out text in pixels and moves the origin up and left by half that size, so
    // the text box is centred on (cx, cy). The text takes cr's current source colour, so callers
    // set the colour first. The font and layout are freed once the text is drawn.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_move_to(cr, cx - width / 2.0, cy - height / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// A glossy rounded button with its label; pressed faces are darker and the
// label sits a pixel lower, as if pushed in.
void DrawButton(cairo_t* cr, int w, int h, const std::string& label, const Rgb& base, bool pressed)
{
    const double inset = 1.5;
    // The corner radius is 0.22 of the height: 12.98 px on the 59-high faces and 6.38 px on the
    // 29-high ones.
    const double radius = h * 0.22;
    // An unpressed top scales each channel by 1.25, adds 0.08 and clamps at 1; a channel of 0.5
    // becomes 0.705. A pressed face darkens instead, so the gradient runs dark at the top.
    const Rgb top = pressed ? Darker(base, 0.62)
                            : Rgb{std::fmin(1.0, base.r * 1.25 + 0.08), std::fmin(1.0, base.g * 1.25 + 0.08),
                                  std::fmin(1.0, base.b * 1.25 + 0.08)};
    const Rgb bottom = pressed ? Darker(base, 0.78) : Darker(base, 0.82);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    // The 1.5 px inset keeps the stroke, which is centred on the path, inside the image.
    RoundedRectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    cairo_set_source(cr, gradient);
    // fill_preserve keeps the outline path so that the border stroke below can reuse it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    SetColor(cr, Darker(base, 0.45));
    // The 59-high faces get a 2 px border and the 29-high faces a 1 px border.
    cairo_set_line_width(cr, h >= 40 ? 2.0 : 1.0);
    cairo_stroke(cr);
    if (!pressed) {
        // A highlight along the upper half.
        RoundedRectangle(cr, inset + 3, inset + 2, w - 2 * inset - 6, h * 0.42, radius * 0.8);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_fill(cr);
    }
    // A pressed label moves down 2 px on faces 40 or more high and 1 px on smaller ones.
    const double shift = pressed ? (h >= 40 ? 2 : 1) : 0;
    // The label is drawn twice: first as a 35% black shadow one pixel right and down, then in
    // white on top. Each CentredText call uses the colour set just before it.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    // The label height is 0.44 of the face; on a 59-high face that is 25.96 px.
    CentredText(cr, label, h * 0.44, true, w / 2.0 + 1, h / 2.0 + shift + 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    CentredText(cr, label, h * 0.44, true, w / 2.0, h / 2.0 + shift);
}

// A dark strip with a warning sign and the message.
void DrawFailureBanner(cairo_t* cr, int w, int h)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.27, 0.30, 0.35);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.17, 0.19, 0.23);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);

    // The warning triangle is half the banner's height and is centred 0.6 heights from the left.
    // For h = 80: size 40 and cx 48, so the triangle spans x 24.8..71.2 and y 20..60.
    const double size = h * 0.5;
    const double cx = h * 0.6;
    const double cy = h / 2.0;
    cairo_move_to(cr, cx, cy - size / 2);
    cairo_line_to(cr, cx + size * 0.58, cy + size / 2);
    cairo_line_to(cr, cx - size * 0.58, cy + size / 2);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xF2B233));
    cairo_fill(cr);
    SetColor(cr, Hex(0x2B2F36));
    // The mark is nudged down by 0.12 of the triangle's size, into the wider lower part of the
    // triangle.
    CentredText(cr, "!", size * 0.62, true, cx, cy + size * 0.12);

    const std::string message = "Ad could not be loaded";
    // The message height is the smaller of 0.3h and the width left after the icon divided by 13.
    // For 280x80 that is min(24, 168/13 ≈ 12.9) ≈ 12.9. For 800x80 it is min(24, 52.9) = 24.
    const double textSize = std::fmin(h * 0.3, (w - h * 1.4) / 13.0);
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
    // The message is centred in the span from x = 1.1h to the right edge; for 480x80 the centre is
    // at 88 + 196 = 284.
    CentredText(cr, message, textSize, true, h * 1.1 + (w - h * 1.1) / 2.0, cy);
}

// The user's own position: a blue dot in a white ring with a soft halo.
void DrawItsMe(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // All three circles scale with the shorter side. On 32x32, r = 16, so the halo has radius 16,
    // the white ring 8.8 and the blue dot 6.72.
    const double r = std::fmin(w, h) / 2.0;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.16, 0.47, 0.95, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.42, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.16, 0.47, 0.95);
    cairo_fill(cr);
}

// The store: a red map pin whose point is at the bottom centre.
void DrawRedPin(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    // For a 32-wide pin, r = 13.44 and the head's centre is at y = 15.44. The path starts at the
    // tip (y = h - 1 = 47). Cairo draws a line from the tip to the arc's start at 0.8π (lower
    // left), the arc runs over the top to 2.2π (lower right), and close_path returns to the tip,
    // which makes a teardrop.
    const double r = w * 0.42;
    const double cy = r + 2;
    cairo_move_to(cr, cx, h - 1.0);
    cairo_arc(cr, cx, cy, r, M_PI * 0.8, M_PI * 2.2);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xD7322B));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x8E1A16));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The white hole has radius 0.38r, about 5.1 px on a 32-wide pin.
    cairo_arc(cr, cx, cy, r * 0.38, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// Draws on a fresh ARGB32 surface, so anything left unpainted (such as the button corners) stays
// transparent in the PNG. A failed write is reported and returns false rather than ending the run,
// so the remaining pictures are still written.
bool Write(const std::string& folder, const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const std::string path = folder + "/" + name;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "tavro-library-pictures: writing %s failed: %s\n", path.c_str(),
                     cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(TAVRO_ADDRESS_SANITIZER)
// Pango, cairo and fontconfig keep their font caches for the whole process.
// Handing them back at exit (cairo_debug_reset_static_data) aborts while
// pango's font map still holds fonts, so the leak checker is told instead
// that what they keep is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker's suppression list, one pattern per line.
    return "leak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n";
}
#endif

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, which sets a usage error apart from a failed write (1).
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavro-library-pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Rgb visit = Hex(0x2E8B57);  // the browser button: green, "Visit"
    const Rgb more = Hex(0xE07B24);   // the landing-page button: orange, "More"

    struct Face {
        const char* name;
        int w, h;
        const char* label;
        Rgb base;
        bool pressed;
    };
    // Each button comes in two sizes, each in a normal and a pressed face. The file name carries
    // the size the face is drawn at.
    const Face faces[] = {
        {"BrowserButton-Normal-131x59.png", 131, 59, "Visit", visit, false},
        {"BrowserButton-Pressed-131x59.png", 131, 59, "Visit", visit, true},
        {"LandingPageButton-Normal-131x59.png", 131, 59, "More", more, false},
        {"LandingPageButton-Pressed-131x59.png", 131, 59, "More", more, true},
        {"BrowserButton-Normal-64x29.png", 64, 29, "Visit", visit, false},
        {"BrowserButton-Pressed-64x29.png", 64, 29, "Visit", visit, true},
        {"LandingPageButton-Normal-64x29.png", 64, 29, "More", more, false},
        {"LandingPageButton-Pressed-64x29.png", 64, 29, "More", more, true},
    };
    bool ok = true;
    for (const Face& f : faces) {
        // Write comes before && ok so that it always runs; ok && Write would skip every picture
        // after the first failure.
        ok = Write(folder, f.name, f.w, f.h,
                   [&f](cairo_t* cr) { DrawButton(cr, f.w, f.h, f.label, f.base, f.pressed); }) &&
             ok;
    }
    // Four banner widths, all 80 high; the file name is built from the pair, for example
    // Loading-failure-480x80.png.
    const int failureSizes[][2] = {{480, 80}, {800, 80}, {280, 80}, {400, 80}};
    for (const auto& size : failureSizes) {
        const std::string name = "Loading-failure-" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".png";
        ok = Write(folder, name, size[0], size[1], [&size](cairo_t* cr) { DrawFailureBanner(cr, size[0], size[1]); }) &&
             ok;
    }
    ok = Write(folder, "ItsMe.png", 32, 32, [](cairo_t* cr) { DrawItsMe(cr, 32, 32); }) && ok;
    ok = Write(folder, "redpin_on.png", 32, 48, [](cairo_t* cr) { DrawRedPin(cr, 32, 48); }) && ok;

    // Exits with 1 if any picture failed to write; the others are still on disk.
    return ok ? 0 : 1;
}
