/*
 * Builds deterministic inputs shaped like ad server answers. RandomBytes and Base64Encode serve
 * the Base64 benchmarks. PngPicture draws an ad-like picture with cairo and can add seeded noise
 * to make the file larger. MakeRichAnswer binary-searches the noise level so that four such
 * pictures, Base64-encoded into a rich answer, bring the answer near a wanted size. RichAnswerOf
 * caches each answer for the life of the process, and TextAnswer pads a text ad with whole
 * sentences.
 */
#include "BenchInputs.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>

#include <cairo.h>

namespace bench {

std::string RandomBytes(std::size_t count)
{
    // A fixed seed makes every call with the same count return the same bytes, and a shorter count
    // gives a prefix of a longer one.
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
    // Four characters per three bytes, four more for a padded tail, and two per line break. For
    // example, 300 bytes at 76 reserve 400 + 4 + 6.
    text.reserve(bytes.size() / 3 * 4 + 4 + (lineLength > 0 ? bytes.size() / lineLength * 2 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        // The break goes in before the next character rather than after a full line, so the text
        // never ends in CR LF. For example, 152 characters at 76 get one break, not two.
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
    // With one leftover byte the output ends in two characters and "==". With two leftover bytes
    // it ends in three characters and "=". For example, 4 bytes encode as four characters, then
    // two, then "==".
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

}  // namespace

namespace {

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string PngPicture(int width, int height, int grain)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);

    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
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
    // Short pictures such as a 50-high banner get a caption 40 percent of their height (20 px);
    // taller ones get 9 percent.
    cairo_set_font_size(cr, height < 100 ? height * 0.4 : height * 0.09);
    cairo_move_to(cr, width * 0.08, height * 0.6);
    cairo_show_text(cr, "Second cup free");
    cairo_surface_flush(surface);

    // The noise seed comes only from the size, so the same size and grain always give the same
    // bytes. A pixel is picked when random() % 1000 falls below grain, so 0 skips the pass and
    // 1000 picks every pixel. Each picked colour channel moves by -8 to +8, clamped to 0 to 255.
    if (grain > 0) {
        // Film grain on grain in 1000 pixels, the same for every run.
        std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
        unsigned char* row = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y, row += stride) {
            for (int x = 0; x < width; ++x) {
                if (static_cast<int>(random() % 1000u) >= grain) {
                    continue;
                }
                for (int channel = 0; channel < 3; ++channel) {  // not alpha
                    unsigned char& value = row[x * 4 + channel];
                    const int noisy = value + static_cast<int>(random() % 17u) - 8;
                    value = static_cast<unsigned char>(noisy < 0 ? 0 : noisy > 255 ? 255 : noisy);
                }
            }
        }
        // The pixels were changed through the data pointer, so cairo must be told before it writes
        // the PNG.
        cairo_surface_mark_dirty(surface);
    }

    std::string png;
    // An earlier drawing error or a failed write gives an empty string, and any partial output is
    // dropped.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS) {
        png.clear();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return png;
}

namespace {

// Width and height of the banner, landing, coupon and icon pictures: row 0 for the usual screen,
// row 1 for the large one. The order matches PICTURE_TYPES.
const int PICTURE_SIZES[2][4][2] = {
    {{300, 50}, {216, 216}, {216, 216}, {24, 24}},
    {{480, 80}, {480, 480}, {480, 320}, {48, 48}},
};
const char* const PICTURE_TYPES[4] = {"1-banner", "2-landing", "3-coupon", "4-icon"};

// Renders and encodes all four pictures just to measure their total PNG size; each call draws them
// anew.
std::size_t PicturesBytes(bool large, int grain)
{
    std::size_t total = 0;
    for (const auto& size : PICTURE_SIZES[large ? 1 : 0]) {
        total += PngPicture(size[0], size[1], grain).size();
    }
    return total;
}

RichAnswer MakeRichAnswer(std::size_t answerBytes, bool large)
{
    // The frame around the pictures is about 1.5 KB; Base64 adds a third.
    const std::size_t wantedPng = answerBytes > 2048 ? (answerBytes - 1500) / 4 * 3 : 1024;
    int low = 0;
    int high = 1000;
    // Finds the smallest grain whose pictures reach wantedPng, taking size to grow with grain. If
    // even 1000 falls short, low ends at 1000. Each of the roughly ten probes renders all four
    // pictures.
    while (low < high) {
        const int grain = (low + high) / 2;
        if (PicturesBytes(large, grain) < wantedPng) {
            low = grain + 1;
        } else {
            high = grain;
        }
    }
    RichAnswer answer;
    for (const auto& size : PICTURE_SIZES[large ? 1 : 0]) {
        // Rendering again at the chosen grain repeats the bytes the search measured, because the
        // noise seed depends only on size.
        answer.pngs.push_back(PngPicture(size[0], size[1], low));
        // Unwrapped, so each picture sits on one line inside its data element.
        answer.base64.push_back(Base64Encode(answer.pngs.back(), 0));
        answer.widths.push_back(size[0]);
        answer.heights.push_back(size[1]);
    }

    std::string& out = answer.xml;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ad type=\"halvex\"><xhtml><ilapresponse><message>\n";
    out += "<campaign>";
    AppendCdataElement(out, "campaignid", "3");
    AppendCdataElement(out, "advertisername", "Schuylkill Coffee Roasters");
    AppendCdataElement(out, "introtext", "Fresh beans two streets away");
    AppendCdataElement(out, "mainmessagetext",
                       "Show this coupon at the counter and get your second cup free. Valid on weekdays before "
                       "noon in all participating stores.");
    AppendCdataElement(out, "expirydate", "2037.12.31.23.59.59");
    AppendCdataElement(out, "couponcode", "PHILLY-LATTE");
    out += "</campaign>\n<storefront>";
    AppendCdataElement(out, "storefrontid", "SF-20931");
    AppendCdataElement(out, "name", "Schuylkill Coffee Market Street");
    AppendCdataElement(out, "addr1", "1200 Market Street");
    AppendCdataElement(out, "addr2", "Suite 4");
    AppendCdataElement(out, "addrcity", "Philadelphia");
    AppendCdataElement(out, "addrstate", "PA");
    AppendCdataElement(out, "addrzip", "19107");
    AppendCdataElement(out, "countrycode", "US");
    AppendCdataElement(out, "phone", "2155550134");
    AppendCdataElement(out, "latitude", "39.952600");
    AppendCdataElement(out, "longitude", "-75.165200");
    out += "</storefront>\n";
    for (int kind = 0; kind < 4; ++kind) {
        out += "<image><data>" + answer.base64[kind] + "</data><width>" + std::to_string(answer.widths[kind]) +
               "</width><height>" + std::to_string(answer.heights[kind]) + "</height><type>" + PICTURE_TYPES[kind] +
               "</type></image>\n";
    }
    out += "<callstoaction>";
    // MAP gets no data element; the other three actions each carry one.
    const char* const actions[4][2] = {{"PHONECALL", "2155550134"},
                                       {"WEBURL", "http://www.schuylkill-coffee.example/market"},
                                       {"WAPURL", "http://m.schuylkill-coffee.example/market"},
                                       {"MAP", nullptr}};
    for (const auto& action : actions) {
        out += "<calltoaction>";
        AppendCdataElement(out, "action", action[0]);
        if (action[1] != nullptr) {
            AppendCdataElement(out, "data", action[1]);
        }
        out += "</calltoaction>";
    }
    out += "</callstoaction>\n</message></ilapresponse></xhtml></ad>\n";
    return answer;
}

}  // namespace

const RichAnswer& RichAnswerOf(std::size_t answerBytes, bool large)
{
    // Each size and screen pair is built once. The returned references stay valid because std::map
    // never moves its elements on insertion.
    static std::map<std::pair<std::size_t, bool>, RichAnswer> made;
    const auto key = std::make_pair(answerBytes, large);
    auto found = made.find(key);
    if (found == made.end()) {
        found = made.emplace(key, MakeRichAnswer(answerBytes, large)).first;
    }
    return found->second;
}

std::string TextAnswer(std::size_t answerBytes)
{
    static const char SENTENCE[] = "Reading Terminal Deli: pretzels, hoagies and soup at the market, two blocks "
                                   "from City Hall. ";
    std::string text;
    // Whole 92-character sentences are added while one more still leaves about 150 bytes for the
    // frame. For 2048 this adds 20 sentences, 1840 characters.
    while (text.size() + sizeof SENTENCE + 150 < answerBytes) {
        text += SENTENCE;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ad type=\"text\"><text>" + text +
           "</text><clickurl>http://www.reading-deli.example/menu</clickurl></ad>\n";
}

}  // namespace bench
