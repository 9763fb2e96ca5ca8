#include "BenchInputs.h"

#include <cstdint>
#include <random>

#include <cairo.h>

namespace bench {

std::string RandomBytes(std::size_t count)
{
    std::mt19937 random(20110430u);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFFu);
    }
    return bytes;
}

std::string Base64Encode(const std::string& bytes, std::size_t lineLength)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + 4 + (lineLength > 0 ? bytes.size() / lineLength * 2 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        if (lineLength > 0 && column == lineLength) {
            text += "\r\n";
            column = 0;
        }
        text += c;
        ++column;
    };
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t triple = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        put(ALPHABET[(triple >> 18) & 63]);
        put(ALPHABET[(triple >> 12) & 63]);
        put(ALPHABET[(triple >> 6) & 63]);
        put(ALPHABET[triple & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t triple = (std::uint32_t(in[i]) << 16) | (rest == 2 ? std::uint32_t(in[i + 1]) << 8 : 0);
        put(ALPHABET[(triple >> 18) & 63]);
        put(ALPHABET[(triple >> 12) & 63]);
        put(rest == 2 ? ALPHABET[(triple >> 6) & 63] : '=');
        put('=');
    }
    return text;
}

namespace {

void AppendCdataElement(std::string& out, const char* name, const char* value)
{
    out += '<';
    out += name;
    out += "><![CDATA[";
    out += value;
    out += "]]></";
    out += name;
    out += '>';
}

void AppendImage(std::string& out, const std::string& base64, int width, int height, const char* type)
{
    out += "<image><data>" + base64 + "</data><width>" + std::to_string(width) + "</width><height>" +
           std::to_string(height) + "</height><type>" + type + "</type></image>\n";
}

}  // namespace

std::string HalvexAnswer(std::size_t answerBytes)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ad type=\"halvex\"><xhtml><ilapresponse><message>\n";
    out += "<campaign>";
    AppendCdataElement(out, "campaignid", "4711");
    AppendCdataElement(out, "advertisername", "Halvex Coffee Roasters");
    AppendCdataElement(out, "introtext", "Fresh beans two streets away");
    AppendCdataElement(out, "mainmessagetext",
                       "Show this coupon at the counter and get your second cup free. Valid on weekdays before "
                       "noon in all participating stores.");
    AppendCdataElement(out, "expirydate", "2037.12.31.23.59.59");
    AppendCdataElement(out, "couponcode", "CUP2-FREE-0430");
    out += "</campaign>\n<storefront>";
    AppendCdataElement(out, "storefrontid", "SF-20931");
    AppendCdataElement(out, "name", "Halvex Coffee Market Street");
    AppendCdataElement(out, "addr1", "1200 Market Street");
    AppendCdataElement(out, "addr2", "Suite 4");
    AppendCdataElement(out, "addrcity", "San Francisco");
    AppendCdataElement(out, "addrstate", "CA");
    AppendCdataElement(out, "addrzip", "94102");
    AppendCdataElement(out, "countrycode", "US");
    AppendCdataElement(out, "phone", "4155550134");
    AppendCdataElement(out, "latitude", "37.779280");
    AppendCdataElement(out, "longitude", "-122.414140");
    out += "</storefront>\n";

    // Split what is left over the four pictures as a banner, landing page and
    // coupon picture of about equal size and a small icon.
    const std::size_t frame = out.size() + 700;
    const std::size_t pictureText = answerBytes > frame ? answerBytes - frame : 4096;
    const std::size_t iconText = pictureText / 16;
    const std::size_t largeText = (pictureText - iconText) / 3;
    const int sizes[4][2] = {{300, 50}, {300, 300}, {300, 200}, {48, 48}};
    const char* const types[4] = {"1-banner", "2-landingpage", "3-coupon", "4-icon"};
    for (int kind = 0; kind < 4; ++kind) {
        const std::size_t text = kind == 3 ? iconText : largeText;
        AppendImage(out, Base64Encode(RandomBytes(text / 4 * 3), 0), sizes[kind][0], sizes[kind][1], types[kind]);
    }

    out += "<callstoaction>";
    const char* const actions[3][2] = {
        {"PHONECALL", "4155550134"}, {"WEBURL", "http://www.halvex-coffee.example/market"}, {"MAP", nullptr}};
    for (const auto& action : actions) {
        out += "<calltoaction>";
        AppendCdataElement(out, "action", action[0]);
        if (action[1] != nullptr) {
            AppendCdataElement(out, "data", action[1]);
        }
        out += "</calltoaction>";
    }
    out += "</callstoaction>\n</message></ilapresponse></xhtml></ad>\n";
    return out;
}

namespace {

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string PngPicture(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);

    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.55, 0.27, 0.07);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.96, 0.87, 0.70);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);

    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_rectangle(cr, width * 0.05, height * 0.15, width * 0.9, height * 0.7);
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 0.2, 0.1, 0.05);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, height < 100 ? height * 0.4 : height * 0.09);
    cairo_move_to(cr, width * 0.08, height * 0.6);
    cairo_show_text(cr, "Second cup free");

    std::string png;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS) {
        png.clear();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace bench
