/*
 * Builds the server's status page as one HTML string from a StatusPageContent snapshot, reading
 * nothing else. Write emits the head with an inline style and a refresh tag, then appends sections
 * in a fixed order: totals, campaigns, per-campaign tallies, the per-minute chart, and the latest
 * reports and check-ins. The last two are filled only when the content is listed. Every text taken
 * from the content passes through Escape, which replaces bytes that are not printable UTF-8 and
 * then escapes markup characters. Each section writer appends to the same output string and caps
 * its rows at the StatusPage limits, adding a note when rows are cut.
 */
#include "StatusPage.h"

#include "AnswerWriter.h"
#include "ReportChart.h"
#include "Utf8Text.h"
#include "UtcTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace adserver {
namespace {

// The whole style sheet goes inline in a style element, which the page's content security policy
// allows while refusing every other source of style.
const char* const STYLE = R"css(
body { font: 14px/1.4 system-ui, "DejaVu Sans", sans-serif; margin: 1.5em auto; max-width: 78em; padding: 0 1em;
       color: #1d232a; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .2em; }
h2 { font-size: 1.15em; margin: 1.8em 0 .5em; border-bottom: 1px solid #d6dbe0; padding-bottom: .2em; }
p.meta, p.note, caption { color: #5b6670; }
p.note { font-size: .92em; }
table { border-collapse: collapse; width: 100%; margin: .3em 0; }
caption { text-align: left; font-size: .92em; padding-bottom: .3em; }
th, td { border: 1px solid #d6dbe0; padding: .25em .5em; text-align: left; vertical-align: top; }
th { background: #eef1f4; font-weight: 600; }
tbody tr:nth-child(even) { background: #f8f9fa; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tfoot td { font-weight: 600; background: #eef1f4; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: .92em; }
.totals { display: flex; gap: 1em; flex-wrap: wrap; padding: 0; list-style: none; }
.totals li { border: 1px solid #d6dbe0; border-radius: 4px; padding: .4em .8em; background: #f8f9fa; }
.totals b { font-size: 1.2em; }
.legend span { display: inline-block; width: .9em; height: .9em; margin: 0 .3em 0 1em; vertical-align: -.1em; }
.legend .impressions { background: #7aa6d6; }
.legend .actions { background: #d9822b; }
.ended { color: #a33; }
.url { overflow-wrap: anywhere; }
)css";

std::string Escaped(std::string_view text)
{
    return StatusPage::Escape(text);
}

// Six decimals of a degree, so a latitude of 52.5 prints as "52.500000".
std::string Degrees(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Whole metres with a unit, so 1234.6 prints as "1235 m".
std::string Metres(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f m", value);
    return text;
}

// The html argument is inserted as is, so callers escape any store or client text first; a class,
// when given, ties the cell to the style sheet, as "n" right-aligns numbers.
std::string Cell(const std::string& html, const char* cls = nullptr)
{
    return std::string(cls ? "<td class=\"" + std::string(cls) + "\">" : "<td>") + html + "</td>";
}

std::string Count(std::int64_t value)
{
    return Cell(std::to_string(value), "n");
}

// Header names are written without escaping, so they must be literal text with no markup
// characters.
std::string Header(std::initializer_list<const char*> names)
{
    std::string out = "<thead><tr>";
    for (const char* name : names) {
        out += std::string("<th>") + name + "</th>";
    }
    return out + "</tr></thead>\n";
}

// Accounts missing from accountNames show by id, so account 7 becomes "#7".
std::string AccountName(const StatusPageContent& content, std::int64_t accountId)
{
    const auto found = content.accountNames.find(accountId);
    return found != content.accountNames.end() ? found->second : "#" + std::to_string(accountId);
}

// The comma-separated list with room to wrap after each comma.
std::string Keywords(const std::string& keywords)
{
    // An empty list and "*" are both shown as an italic "any".
    if (keywords.empty() || keywords == "*") {
        return "<i>any</i>";
    }
    std::string spaced;
    // A space goes after each comma before escaping, so "coffee,tea" shows as "coffee, tea" and
    // the line can break there; other spacing is kept.
    for (char c : keywords) {
        spaced += c;
        if (c == ',') {
            spaced += ' ';
        }
    }
    return Escaped(spaced);
}

// Campaigns shown anywhere have no centre to give; the others show their radius and centre in
// degrees.
std::string Where(const Campaign& c)
{
    if (c.anywhere) {
        return "anywhere";
    }
    return "within " + Metres(c.radiusMetres) + " of " + Degrees(c.centre.latitude) + ", " +
           Degrees(c.centre.longitude);
}

// What the ad shows: a text ad's line, an image ad's click address, a Halvex ad's store.
std::string Shows(const Campaign& c)
{
    // Text and image ads are told apart by kind; every other kind falls through to the store
    // description below.
    if (c.kind == AdKind::Text) {
        return Escaped(c.adText);
    }
    if (c.kind == AdKind::Image) {
        return "a picture; a click opens <span class=\"url\">" + Escaped(c.webUrl) + "</span>";
    }
    // A store placed near each check-in has no fixed address, so none of the store fields are
    // shown.
    if (c.storeNearCheckin) {
        return "placed near each check-in";
    }
    // City and state join as "City, State" when both are set, or whichever one is set stands
    // alone; the joined place is escaped once, later.
    std::string place = c.city;
    if (!c.state.empty()) {
        place += (place.empty() ? "" : ", ") + c.state;
    }
    std::string out = Escaped(c.storeName) + "<br>" + Escaped(c.address1);
    if (!place.empty()) {
        out += ", " + Escaped(place);
    }
    out += "<br>" + Degrees(c.store.latitude) + ", " + Degrees(c.store.longitude);
    if (!c.phone.empty()) {
        out += "<br>" + Escaped(c.phone);
    }
    if (!c.couponCode.empty()) {
        out += "<br>coupon <code>" + Escaped(c.couponCode) + "</code>";
    }
    return out;
}

// Offered actions are joined with ", "; a campaign with none shows an em dash rather than an empty
// cell.
std::string Actions(const Campaign& c)
{
    std::string out;
    for (const std::string& action : c.actions) {
        out += (out.empty() ? "" : ", ") + Escaped(action);
    }
    return out.empty() ? "&mdash;" : out;
}

// An end time at or before now counts as ended; both markers show when a campaign has ended and is
// also switched off.
std::string Expires(const Campaign& c, std::time_t now)
{
    std::string out = UtcTime::Iso(c.endsAt);
    if (c.endsAt <= now) {
        out += " <span class=\"ended\">(ended)</span>";
    }
    if (!c.active) {
        out += " <span class=\"ended\">(switched off)</span>";
    }
    return out;
}

// Sums the reports of every action type for the campaign, matching tallies by account and by the
// campaign's id text. Only tallies present in the content count, so a list cut at MAX_TALLIES can
// give a smaller figure.
std::int64_t ReportsOf(const StatusPageContent& content, const Campaign& c)
{
    std::int64_t reports = 0;
    const std::string id = CampaignIdText(c);
    for (const ReportTally& t : content.tallies) {
        if (t.accountId == c.accountId && t.campaignId == id) {
            reports += t.reports;
        }
    }
    return reports;
}

// "the latest 50 of 73" or "all 12".
std::string Shown(std::size_t shown, std::int64_t total, const char* what)
{
    // The size is compared as a signed count, so a total of zero with nothing shown still reads
    // "All 0 reports, newest first."
    if (static_cast<std::int64_t>(shown) >= total) {
        return "All " + std::to_string(total) + " " + what + ", newest first.";
    }
    return "The latest " + std::to_string(shown) + " of " + std::to_string(total) + " " + what + ", newest first.";
}

// Five headline counts as boxed list items, each a bare number followed by its label.
void WriteTotals(std::string& out, const StatusPageContent& content)
{
    out += "<ul class=\"totals\">";
    const std::pair<const char*, std::int64_t> totals[] = {
        {"reports recorded", content.reportCount},
        {"check-ins answered", content.checkinCount},
        {"configuration requests", content.requests.config},
        {"check-in requests", content.requests.checkin},
        {"report requests", content.requests.actions},
    };
    for (const auto& [name, value] : totals) {
        out += "<li><b>" + std::to_string(value) + "</b> " + name + "</li>";
    }
    out += "</ul>\n";
}

void WriteCampaigns(std::string& out, const StatusPageContent& content)
{
    out += "<h2 id=\"campaigns\">Campaigns</h2>\n<table id=\"campaign-table\">\n";
    out += Header({"Campaign", "Account", "Type", "Advertiser", "Keywords", "Where", "Shows", "Actions offered",
                   "Expires", "Reports"});
    out += "<tbody>\n";
    // At most MAX_CAMPAIGNS rows, taken from the front of the list in the order given.
    const std::size_t shown = std::min<std::size_t>(content.campaigns.size(), StatusPage::MAX_CAMPAIGNS);
    for (std::size_t i = 0; i < shown; ++i) {
        const Campaign& c = content.campaigns[i];
        // The escaped id serves both as the row's data-campaign attribute and as the visible code
        // text.
        const std::string id = Escaped(CampaignIdText(c));
        out += "<tr data-campaign=\"" + id + "\">" + Cell("<code>" + id + "</code>") +
               Cell(Escaped(AccountName(content, c.accountId))) + Cell(AdKindName(c.kind)) +
               Cell(Escaped(c.advertiserName)) + Cell(Keywords(c.keywords)) + Cell(Where(c)) + Cell(Shows(c)) +
               Cell(Actions(c)) + Cell(Expires(c, content.now)) + Count(ReportsOf(content, c)) + "</tr>\n";
    }
    out += "</tbody></table>\n";
    // The note appears only when campaigns were cut, giving how many are shown out of how many.
    if (shown < content.campaigns.size()) {
        out += "<p class=\"note\">The first " + std::to_string(shown) + " of " +
               std::to_string(content.campaigns.size()) + " campaigns are shown.</p>\n";
    }
}

// One row a campaign, one column an action type that was reported.
void WriteTallies(std::string& out, const StatusPageContent& content)
{
    out += "<h2 id=\"reports-per-campaign\">Reports per campaign and type</h2>\n";
    // The early note keeps the tally-table id, so the id is on the page whether or not a table is
    // written.
    if (content.tallies.empty()) {
        out += "<p class=\"note\" id=\"tally-table\">No reports yet.</p>\n";
        return;
    }
    // Only the first MAX_TALLIES tallies are used, for the columns and for the rows alike.
    const std::size_t shown = std::min<std::size_t>(content.tallies.size(), StatusPage::MAX_TALLIES);
    std::set<std::string> typeSet;
    for (std::size_t i = 0; i < shown; ++i) {
        typeSet.insert(content.tallies[i].actionType);
    }
    // Impressions first: the one figure every ad has.
    std::vector<std::string> types(typeSet.begin(), typeSet.end());
    // The set has already sorted the types, and stable_partition keeps that order among the rest,
    // so {CLICK, IMPRESSION, VISIT} become IMPRESSION, CLICK, VISIT.
    std::stable_partition(types.begin(), types.end(), [](const std::string& t) { return t == "IMPRESSION"; });

    out += "<table id=\"tally-table\">\n<caption>Reports received (each may count several actions: its "
           "<code>actioncount</code>), by the campaign id they carried.</caption>\n<thead><tr><th>Campaign</th>"
           "<th>Account</th>";
    for (const std::string& type : types) {
        out += "<th class=\"n\">" + Escaped(type) + "</th>";
    }
    out += "<th class=\"n\">All types</th></tr></thead>\n<tbody>\n";
    // One total for each type column, plus a last slot for the all-types column.
    std::vector<std::int64_t> columnTotals(types.size() + 1, 0);
    // Each row takes a run of consecutive tallies with the same account and campaign id. Tallies
    // of one campaign that are not next to each other give separate rows, so the content is
    // expected to arrive grouped.
    for (std::size_t i = 0; i < shown;) {
        const ReportTally& first = content.tallies[i];
        std::vector<std::int64_t> row(types.size(), 0);
        std::int64_t rowTotal = 0;
        for (; i < shown && content.tallies[i].accountId == first.accountId &&
               content.tallies[i].campaignId == first.campaignId;
             ++i) {
            // The type is always found, since the columns were built from the same shown tallies.
            const auto column = std::find(types.begin(), types.end(), content.tallies[i].actionType) - types.begin();
            row[column] += content.tallies[i].reports;
            rowTotal += content.tallies[i].reports;
        }
        const std::string id = Escaped(first.campaignId);
        out += "<tr data-campaign=\"" + id + "\">" + Cell("<code>" + id + "</code>") +
               Cell(Escaped(AccountName(content, first.accountId)));
        for (std::size_t t = 0; t < types.size(); ++t) {
            out += "<td class=\"n\" data-type=\"" + Escaped(types[t]) + "\">" + std::to_string(row[t]) + "</td>";
            columnTotals[t] += row[t];
        }
        out += "<td class=\"n\" data-type=\"all\">" + std::to_string(rowTotal) + "</td></tr>\n";
        columnTotals.back() += rowTotal;
    }
    // The footer carries an empty data-campaign so it can still be selected by that attribute; its
    // totals add only the rows shown.
    out += "</tbody>\n<tfoot><tr data-campaign=\"\"><td colspan=\"2\">All campaigns</td>";
    for (std::size_t t = 0; t < types.size(); ++t) {
        out += "<td class=\"n\" data-type=\"" + Escaped(types[t]) + "\">" + std::to_string(columnTotals[t]) + "</td>";
    }
    out += "<td class=\"n\" data-type=\"all\">" + std::to_string(columnTotals.back()) + "</td></tr></tfoot>\n</table>\n";
    if (shown < content.tallies.size()) {
        out += "<p class=\"note\">Cut at " + std::to_string(shown) +
               " pairs of campaign and type; the totals count those shown.</p>\n";
    }
}

// The chart comes from the minute buckets and content.now as inline SVG, with no script or outside
// image.
void WriteChart(std::string& out, const StatusPageContent& content)
{
    out += "<h2 id=\"reports-over-time\">Reports over time</h2>\n";
    out += "<p class=\"note\">Reports received per minute in the last " + std::to_string(ReportChart::MINUTES) +
           " minutes, by the server's clock (UTC).<span class=\"legend\"><span class=\"impressions\"></span>"
           "impressions<span class=\"actions\"></span>actions</span></p>\n";
    out += ReportChart::Svg(content.minutes, content.now);
}

const char* const NOT_LISTED =
    "<p class=\"note\">These name devices and their positions, so they are listed only when the server was started "
    "with <code>--open-stats</code> (as the simulator starts its own).</p>\n";

// Without listed the section keeps its heading but lists nothing, since its rows name devices and
// positions.
void WriteReports(std::string& out, const StatusPageContent& content)
{
    out += "<h2 id=\"latest-reports\">Latest reports</h2>\n";
    if (!content.listed) {
        out += NOT_LISTED;
        return;
    }
    out += "<table id=\"report-table\">\n<caption>" +
           Shown(content.reports.size(), content.reportCount, "reports") + "</caption>\n";
    out += Header({"Received", "Account", "Campaign", "Type", "Count", "Device", "Partner", "Device's time",
                   "Position", "Store front"});
    out += "<tbody>\n";
    // The store gives reports oldest first, so walking in reverse puts the newest at the top.
    for (auto r = content.reports.rbegin(); r != content.reports.rend(); ++r) {
        // The position cell is empty only when both coordinates are empty; a lone coordinate still
        // shows with its comma.
        const std::string position =
            r->latitude.empty() && r->longitude.empty() ? "" : Escaped(r->latitude) + ", " + Escaped(r->longitude);
        out += "<tr>" + Cell(Escaped(r->receivedAt)) + Cell(Escaped(AccountName(content, r->accountId))) +
               Cell("<code>" + Escaped(r->campaignId) + "</code>") + Cell(Escaped(r->actionType)) +
               Count(r->actionCount) + Cell(Escaped(r->device)) + Cell(Escaped(r->partner)) +
               Cell(Escaped(r->timeStamp)) + Cell(position) + Cell(Escaped(r->storeFrontId)) + "</tr>\n";
    }
    out += "</tbody></table>\n";
}

void WriteCheckins(std::string& out, const StatusPageContent& content)
{
    out += "<h2 id=\"latest-checkins\">Latest check-ins</h2>\n";
    if (!content.listed) {
        out += NOT_LISTED;
        return;
    }
    out += "<table id=\"checkin-table\">\n<caption>" +
           Shown(content.checkins.size(), content.checkinCount, "check-ins") +
           " Matching: how many campaigns covered the check-in; a device takes them in turn.</caption>\n";
    out += Header({"Received", "Account", "Device", "Keywords", "Position", "Answered with", "Matching", "Why"});
    out += "<tbody>\n";
    // Walked in reverse for newest first, as the reports are.
    for (auto c = content.checkins.rbegin(); c != content.checkins.rend(); ++c) {
        // An empty campaign id means the check-in got no ad; otherwise the id and its kind are
        // shown.
        const std::string answer =
            c->campaignId.empty() ? "<i>no ad</i>" : "<code>" + Escaped(c->campaignId) + "</code> (" + Escaped(c->kind) + ")";
        // Check-in coordinates are numbers, unlike report positions, so they always print in
        // degrees.
        out += "<tr>" + Cell(Escaped(c->receivedAt)) + Cell(Escaped(c->account)) + Cell(Escaped(c->device)) +
               Cell(Escaped(c->keywords)) + Cell(Degrees(c->latitude) + ", " + Degrees(c->longitude)) +
               Cell(answer) + Count(c->matching) + Cell(Escaped(c->reason)) + "</tr>\n";
    }
    out += "</tbody></table>\n";
}

}  // namespace

std::string StatusPage::Escape(std::string_view text)
{
    // Only printable UTF-8 goes on, so the document stays well formed whatever a client sent.
    std::string printable;
    printable.reserve(text.size());
    // SequenceLength returns 0 when no valid UTF-8 sequence starts at i; that one byte is replaced
    // and the scan moves one byte on, so a broken sequence gives one replacement for each byte.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Text::SequenceLength(text, i);
        // A well-formed sequence that is not printable, such as a control character, is replaced
        // whole by a single replacement character.
        if (length == 0 || !Utf8Text::IsPrintable(text.substr(i, length))) {
            // The UTF-8 bytes of U+FFFD.
            printable += "\xEF\xBF\xBD";
            i += length == 0 ? 1 : length;
            continue;
        }
        printable.append(text, i, length);
        i += length;
    }
    // The markup characters as XML writes them; attributes are always quoted with ".
    return AnswerWriter::Escape(printable);
}

std::string StatusPage::Write(const StatusPageContent& content)
{
    // The server address is escaped once and used in both the title and the heading.
    const std::string address = Escape(content.serverAddress);
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The refresh tag reloads the page every REFRESH_SECONDS without any script.
    out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(REFRESH_SECONDS) + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>tavro-adserver at " + address + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n";
    out += "<h1>tavro-adserver at " + address + "</h1>\n";
    out += "<p class=\"meta\">As of " + UtcTime::Iso(content.now) + " by the server's clock; the page refreshes every " +
           std::to_string(REFRESH_SECONDS) + " s. The same figures as JSON: <code>/stats</code>.</p>\n";
    // Sections follow in a fixed order and each writes its own heading, so each section id appears
    // once.
    WriteTotals(out, content);
    WriteCampaigns(out, content);
    WriteTallies(out, content);
    WriteChart(out, content);
    WriteReports(out, content);
    WriteCheckins(out, content);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace adserver
