/*
 * Builds the per-minute report chart as one SVG string. Svg matches the given ReportMinute records
 * against the MINUTES minute labels that end with the minute containing now, and minutes with no
 * record count zero. It then picks a round scale top with ScaleTop and maps counts to heights
 * through the y lambda. Finally it emits the scale lines, one group per minute with a hover title
 * and stacked bars, and the time labels. FirstMinute uses the same arithmetic as Svg's first, so a
 * caller can query exactly the charted range.
 */
#include "ReportChart.h"

#include "UtcTime.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace adserver {
namespace {

constexpr int WIDTH = 760;
constexpr int HEIGHT = 220;
constexpr int LEFT = 44;  // room for the scale's figures
constexpr int RIGHT = 8;
constexpr int TOP = 12;
constexpr int BOTTOM = 30;  // room for the times
// With these margins the plot is 708 by 178 pixels.
constexpr int PLOT_WIDTH = WIDTH - LEFT - RIGHT;
constexpr int PLOT_HEIGHT = HEIGHT - TOP - BOTTOM;
const char* const IMPRESSION_COLOUR = "#7aa6d6";
const char* const ACTION_COLOUR = "#d9822b";

// The top of the scale: 1, 2 or 5 times a power of ten, at least the highest bar.
std::int64_t ScaleTop(std::int64_t highest)
{
    // A highest of 37 tries 1, 2, 5, 10 and 20, then stops at 50; a highest of 1 gives 1. Svg
    // always passes at least 1.
    for (std::int64_t power = 1;; power *= 10) {
        for (std::int64_t step : {1, 2, 5}) {
            if (step * power >= highest) {
                return step * power;
            }
        }
    }
}

std::string Number(double value)
{
    char text[32];
    // Coordinates are written with one decimal: 11.8 stays 11.8 and 190 becomes 190.0.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Plural(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string ReportChart::FirstMinute(std::time_t now)
{
    // now - now % 60 is the start of now's minute; going back MINUTES-1 more minutes gives the
    // first bar. At 12:34:56 the chart runs from 11:35 to 12:34.
    return UtcTime::Minute(now - now % 60 - (MINUTES - 1) * 60);
}

std::string ReportChart::Svg(const std::vector<ReportMinute>& minutes, std::time_t now)
{
    const std::time_t first = now - now % 60 - (MINUTES - 1) * 60;
    std::map<std::string, const ReportMinute*> byMinute;
    for (const ReportMinute& m : minutes) {
        // Keyed by the same minute text UtcTime::Minute makes, so records match bars by string. A
        // later duplicate replaces an earlier one, and records outside the chart are never looked
        // up.
        byMinute[m.minute] = &m;
    }
    struct Bar {
        std::string minute;
        std::int64_t impressions = 0;
        std::int64_t actions = 0;
    };
    std::vector<Bar> bars(MINUTES);
    std::int64_t highest = 0;
    std::int64_t total = 0;
    for (int i = 0; i < MINUTES; ++i) {
        bars[i].minute = UtcTime::Minute(first + i * 60);
        if (const auto found = byMinute.find(bars[i].minute); found != byMinute.end()) {
            bars[i].impressions = found->second->impressions;
            bars[i].actions = found->second->actions;
        }
        highest = std::max(highest, bars[i].impressions + bars[i].actions);
        total += bars[i].impressions + bars[i].actions;
    }
    const std::int64_t top = ScaleTop(std::max<std::int64_t>(highest, 1));
    const double slot = static_cast<double>(PLOT_WIDTH) / MINUTES;
    const double barWidth = slot * 0.8;
    // Heights grow upwards from TOP + PLOT_HEIGHT: y(0) is 190 and y(top) is 12.
    auto y = [top](std::int64_t value) { return TOP + PLOT_HEIGHT - static_cast<double>(value) * PLOT_HEIGHT / top; };

    std::string out = "<svg id=\"report-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) +
                      "\" height=\"" + std::to_string(HEIGHT) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " +
                      std::to_string(HEIGHT) + "\" role=\"img\" data-reports=\"" + std::to_string(total) +
                      "\" aria-label=\"Reports per minute, the last " + std::to_string(MINUTES) + " minutes: " +
                      Plural(total, "report", "reports") + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    // The scale: its bottom, middle and top, with their figures.
    for (std::int64_t mark : {std::int64_t{0}, top / 2, top}) {
        // A top of 5 also skips its middle mark, since 5/2 = 2 is not half of it.
        if (mark == top / 2 && top % 2 != 0) {
            continue;  // a scale of 1 has no whole middle
        }
        const std::string at = Number(y(mark));
        out += "<line x1=\"" + std::to_string(LEFT) + "\" y1=\"" + at + "\" x2=\"" + std::to_string(LEFT + PLOT_WIDTH) +
               "\" y2=\"" + at + "\" stroke=\"#ccc\"/>";
        out += "<text x=\"" + std::to_string(LEFT - 6) + "\" y=\"" + Number(y(mark) + 4) + "\" text-anchor=\"end\">" +
               std::to_string(mark) + "</text>\n";
    }
    for (int i = 0; i < MINUTES; ++i) {
        const Bar& bar = bars[i];
        const std::int64_t count = bar.impressions + bar.actions;
        const std::string x = Number(LEFT + i * slot + (slot - barWidth) / 2);
        // substr(11) cuts "YYYY-MM-DDTHH:MM" down to "HH:MM".
        out += "<g data-minute=\"" + bar.minute + "\" data-reports=\"" + std::to_string(count) + "\"><title>" +
               bar.minute.substr(11) + " UTC: " + Plural(bar.impressions, "impression", "impressions") + ", " +
               Plural(bar.actions, "action", "actions") + "</title>";
        // A transparent full-height slot: the title shows when hovering anywhere over the minute.
        out += "<rect x=\"" + Number(LEFT + i * slot) + "\" y=\"" + std::to_string(TOP) + "\" width=\"" +
               Number(slot) + "\" height=\"" + std::to_string(PLOT_HEIGHT) + "\" fill=\"transparent\"/>";
        if (bar.impressions > 0) {
            out += "<rect x=\"" + x + "\" y=\"" + Number(y(bar.impressions)) + "\" width=\"" + Number(barWidth) +
                   "\" height=\"" + Number(y(0) - y(bar.impressions)) + "\" fill=\"" + IMPRESSION_COLOUR + "\"/>";
        }
        if (bar.actions > 0) {
            // The action bar runs from y(count) down to the top of the impression bar, so the two
            // stack.
            out += "<rect x=\"" + x + "\" y=\"" + Number(y(count)) + "\" width=\"" + Number(barWidth) +
                   "\" height=\"" + Number(y(bar.impressions) - y(count)) + "\" fill=\"" + ACTION_COLOUR + "\"/>";
        }
        out += "</g>\n";
    }
    // The times below: the first minute, every fifteenth, and the last.
    for (int i = 0; i < MINUTES; i += 15) {
        out += "<text x=\"" + Number(LEFT + i * slot) + "\" y=\"" + std::to_string(HEIGHT - 12) + "\">" +
               bars[i].minute.substr(11) + "</text>";
    }
    out += "<text x=\"" + std::to_string(LEFT + PLOT_WIDTH) + "\" y=\"" + std::to_string(HEIGHT - 12) +
           "\" text-anchor=\"end\">" + bars[MINUTES - 1].minute.substr(11) + " UTC</text>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace adserver
