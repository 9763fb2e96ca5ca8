/*
 * Turns script text into ScriptStep records. Parse walks the text line by line, skips blank and
 * comment lines with IsSkipped, and gives each other line to ParseLine. ParseLine rejects control
 * characters and looks up the first word in STEPS; the matching reader fills the step's kind and
 * fields from the rest of the line. The host steps go through a second table, HOST_STEPS, keyed by
 * their second word. StepNames walks both tables, so the help and the parser share one list of
 * steps, and NextWord is the splitter every reader uses.
 */
#include "ScriptParser.h"

#include <cmath>
#include <sstream>

#include "TextParse.h"

namespace VunaSim {

namespace {

// Longer waits are typos, not plans: a simulated year is plenty.
const double MAX_WAIT_SECONDS = 366.0 * 24 * 3600;

// Splits off the first word of text; rest gets what follows it, trimmed.
std::string NextWord(const std::string& text, std::string& rest)
{
    // Trimming first keeps leading blanks from giving an empty first word: "  tap 10 20" returns
    // "tap" with rest "10 20". With no blank, end reaches the size, so rest is empty; an all-blank
    // text gives "" for both.
    const std::string trimmed = Trim(text);
    std::size_t end = 0;
    while (end < trimmed.size() && trimmed[end] != ' ' && trimmed[end] != '\t') {
        ++end;
    }
    rest = Trim(trimmed.substr(end));
    return trimmed.substr(0, end);
}

// The first two words are latitude and longitude, with inclusive bounds; whatever follows, blanks
// included, becomes step.keyword. For example "39.95 -75.16 lunch, bike" leaves keyword "lunch,
// bike". When the longitude is missing, the message quotes an empty word.
bool ParsePosition(const std::string& args, ScriptStep& step, std::string& error)
{
    std::string rest;
    const std::string lat = NextWord(args, rest);
    const std::string lon = NextWord(rest, rest);
    if (!ParseDouble(lat, step.latitude) || step.latitude < -90 || step.latitude > 90) {
        error = "expected a latitude from -90 to 90, got \"" + lat + "\"";
        return false;
    }
    if (!ParseDouble(lon, step.longitude) || step.longitude < -180 || step.longitude > 180) {
        error = "expected a longitude from -180 to 180, got \"" + lon + "\"";
        return false;
    }
    step.keyword = rest;
    return true;
}

// A leading '.' is refused, which excludes "." and "..". Only letters, digits, '-', '_' and '.'
// pass, so no slash or backslash can appear and the name stays one file name.
bool IsShotName(const std::string& name)
{
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The order of the tests decides the kind. The exact word "banner" comes first, then exactly two
// integers make a point, and anything else becomes a name kept whole. "tap 10 20" gives TapPoint
// 10,20, while "tap 10 20 30" gives TapName "10 20 30".
bool ParseTap(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    if (args.empty()) {
        error = "tap needs banner, X Y or a name";
        return false;
    }
    if (args == "banner") {
        step.kind = StepKind::TapBanner;
        return true;
    }
    std::string rest;
    const std::string first = NextWord(args, rest);
    std::string tail;
    const std::string second = NextWord(rest, tail);
    // tail.empty() demands exactly two words. Two integers with a negative one are an error, not a
    // name: "tap -5 3" fails.
    if (tail.empty() && ParseInt(first, step.x) && ParseInt(second, step.y)) {
        if (step.x < 0 || step.y < 0) {
            error = "a tap point cannot be negative";
            return false;
        }
        step.kind = StepKind::TapPoint;
        return true;
    }
    step.kind = StepKind::TapName;
    step.name = args;
    return true;
}

// Screen points "X Y" (count of them), none negative.
bool ParsePoints(const std::string& verb, const std::string& args, int count, ScriptStep& step, std::string& error)
{
    // The coordinates fill in the order x, y, x2, y2. A count of 1 uses the first two and a count
    // of 2 uses all four, so count must be 1 or 2.
    int* const coordinates[] = {&step.x, &step.y, &step.x2, &step.y2};
    std::string rest = args;
    for (int i = 0; i < 2 * count; ++i) {
        // Each pass takes one word off rest. A missing word comes back empty and is reported with
        // the verb's expected form.
        const std::string word = NextWord(rest, rest);
        if (!ParseInt(word, *coordinates[i]) || *coordinates[i] < 0) {
            error = verb + (count == 1 ? " needs X Y" : " needs X1 Y1 X2 Y2") + ", screen points not below 0";
            return false;
        }
    }
    // Leftover words are refused: "double 5 5 6" fails here after its point parsed.
    if (!rest.empty()) {
        error = verb + " takes nothing more than its points";
        return false;
    }
    return true;
}

bool ParseHostPosition(const std::string& what, const std::string& rest, ScriptStep& step, std::string& error)
{
    // Any word other than "checkin" maps to HostPersist. HOST_STEPS only sends "checkin" or
    // "persist" here.
    step.kind = what == "checkin" ? StepKind::HostCheckin : StepKind::HostPersist;
    return ParsePosition(rest, step, error);
}

bool ParseHostPersistTimer(const std::string&, const std::string& rest, ScriptStep& step, std::string& error)
{
    // The kind is set before the check, so a failed line still carries HostPersistTimer in its
    // step.
    step.kind = StepKind::HostPersistTimer;
    // The library ignores a negative interval: saying ok to one would mislead.
    if (!ParseInt(rest, step.milliseconds) || step.milliseconds < 0) {
        error = "host persist-timer needs milliseconds, 0 (stop) or more, got \"" + rest + "\"";
        return false;
    }
    return true;
}

bool ParseHostBare(const std::string& what, const std::string& rest, ScriptStep& step, std::string& error)
{
    // Only "stop-persist" and "release" reach here, and a word other than "stop-persist" gives
    // HostRelease.
    step.kind = what == "stop-persist" ? StepKind::HostStopPersist : StepKind::HostRelease;
    if (!rest.empty()) {
        error = "host " + what + " takes nothing more";
        return false;
    }
    return true;
}

// Each step's first word (and the host steps' second) with what reads the
// rest of its line: the one list of steps, which the help is checked against.
typedef bool (*StepReader)(const std::string& word, const std::string& args, ScriptStep& step, std::string& error);
// Pairs a step word with its reader. The reader gets the word itself, so one reader can serve
// several words.
struct StepWord {
    const char* word;
    StepReader read;
};

// The order here is the order of the "host takes ..." message and of the host entries StepNames
// returns.
const StepWord HOST_STEPS[] = {
    {"checkin", ParseHostPosition},  {"persist", ParseHostPosition}, {"persist-timer", ParseHostPersistTimer},
    {"stop-persist", ParseHostBare}, {"release", ParseHostBare},
};

// The second word picks the host reader, which gets the rest of the line. An unknown word,
// including an empty one, lists every host word in the error.
bool ParseHost(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    std::string rest;
    const std::string what = NextWord(args, rest);
    for (const StepWord& host : HOST_STEPS) {
        if (what == host.word) {
            return host.read(what, rest, step, error);
        }
    }
    std::string names;
    const std::size_t count = sizeof HOST_STEPS / sizeof HOST_STEPS[0];
    for (std::size_t i = 0; i < count; ++i) {
        // No separator goes before the first name, " or " goes before the last and ", " goes
        // before the others. With these five words this gives "checkin, persist, persist-timer,
        // stop-persist or release".
        names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + HOST_STEPS[i].word;
    }
    error = "host takes " + names + ", not \"" + what + "\"";
    return false;
}

bool ParseWait(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    double seconds = 0;
    // The upper bound is 366 * 86400 = 31,622,400 seconds. In milliseconds that fits easily in
    // int64.
    if (!ParseDouble(args, seconds) || seconds < 0 || seconds > MAX_WAIT_SECONDS) {
        error = "wait needs a number of seconds, got \"" + args + "\"";
        return false;
    }
    step.kind = StepKind::Wait;
    // Seconds are rounded to the nearest millisecond: "1.5" gives 1500 and "0.0004" gives 0.
    step.waitMs = static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    return true;
}

bool ParseDrag(const std::string& verb, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Drag;
    return ParsePoints(verb, args, 2, step, error);
}

bool ParseDoublePress(const std::string& verb, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::DoublePress;
    return ParsePoints(verb, args, 1, step, error);
}

bool ParseGps(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Gps;
    // ParsePosition puts any words after the longitude into keyword, so a non-empty keyword here
    // means extra words on a gps line.
    if (!ParsePosition(args, step, error)) {
        return false;
    }
    if (!step.keyword.empty()) {
        error = "gps takes a latitude and a longitude only";
        return false;
    }
    return true;
}

bool ParseKey(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Key;
    // Matches are exact on the whole trimmed remainder: "softkey0 now" is refused.
    if (args == "softkey0") {
        step.key = StepKey::Softkey0;
    } else if (args == "softkey1") {
        step.key = StepKey::Softkey1;
    } else if (args == "option") {
        step.key = StepKey::Option;
    } else {
        error = "key takes softkey0, softkey1 or option, not \"" + args + "\"";
        return false;
    }
    return true;
}

// A step that takes one of two words; isOther tells which.
bool ParseEither(const std::string& verb, const std::string& args, const std::string& one, const std::string& other,
                 bool& isOther, std::string& error)
{
    if (args != one && args != other) {
        error = verb + " takes " + one + " or " + other + ", not \"" + args + "\"";
        return false;
    }
    // isOther is true only for the second word. For example, "portrait" sets landscape to false
    // and "landscape" sets it to true.
    isOther = args == other;
    return true;
}

bool ParseRotate(const std::string& verb, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Rotate;
    return ParseEither(verb, args, "portrait", "landscape", step.landscape, error);
}

bool ParseForm(const std::string& verb, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Form;
    return ParseEither(verb, args, "main", "second", step.secondForm, error);
}

bool ParseShot(const std::string&, const std::string& args, ScriptStep& step, std::string& error)
{
    step.kind = StepKind::Shot;
    // Only the first space splits the name from the caption. A tab after the name stays part of
    // the name, and IsShotName then refuses it.
    const std::size_t space = args.find(' ');
    const std::string name = args.substr(0, space);
    if (!IsShotName(name)) {
        error = "shot needs a file name of letters, digits, '-', '_' and '.', got \"" + name + "\"";
        return false;
    }
    step.name = name;
    // With no space the caption is empty. Otherwise it is the rest of the line, trimmed: "shot
    // home Main screen" gives name "home" and caption "Main screen".
    step.caption = space == std::string::npos ? std::string() : Trim(args.substr(space + 1));
    return true;
}

// Lookup is by exact first word. StepNames recognises the host entry by its reader, ParseHost, and
// lists the host steps in its place.
const StepWord STEPS[] = {
    {"wait", ParseWait}, {"tap", ParseTap},   {"drag", ParseDrag},     {"double", ParseDoublePress},
    {"gps", ParseGps},   {"key", ParseKey},   {"rotate", ParseRotate}, {"form", ParseForm},
    {"host", ParseHost}, {"shot", ParseShot},
};

// A step is one line of text: a line break or another control character in
// it (a page can send any) would forge lines in what the step writes, such
// as a shot's caption in the shots index. A tab is a blank between words.
bool HasControlCharacter(const std::string& line)
{
    for (const char c : line) {
        // The cast to unsigned char keeps bytes from 0x80 up, such as UTF-8 text, from reading as
        // negative on a signed char and counting as control characters. Only bytes below 0x20
        // other than tab, and 0x7f, are refused.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Gives the top-level words in table order, without "host", then "host " plus each host word. For
// example: "wait", ..., "shot", "host checkin", ..., "host release".
std::vector<std::string> ScriptParser::StepNames()
{
    std::vector<std::string> names;
    for (const StepWord& step : STEPS) {
        if (step.read != ParseHost) {
            names.push_back(step.word);
        }
    }
    for (const StepWord& host : HOST_STEPS) {
        names.push_back(std::string("host ") + host.word);
    }
    return names;
}

bool ScriptParser::IsSkipped(const std::string& line)
{
    const std::string trimmed = Trim(line);
    // Only a '#' at the start, after trimming, makes a comment. In "tap Save # note" the '#' is
    // part of the name.
    return trimmed.empty() || trimmed[0] == '#';
}

bool ScriptParser::ParseLine(const std::string& line, ScriptStep& step, std::string& error)
{
    // The step is reset so fields from an earlier call cannot leak into this one. The
    // control-character check runs before dispatch and so covers every step.
    step = ScriptStep();
    step.text = Trim(line);
    if (HasControlCharacter(step.text)) {
        error = "a step is one line of text without control characters";
        return false;
    }
    std::string args;
    const std::string verb = NextWord(step.text, args);
    for (const StepWord& known : STEPS) {
        if (verb == known.word) {
            return known.read(verb, args, step, error);
        }
    }
    // A line with no word, passed here directly, is reported as an unknown step with an empty
    // name.
    error = "unknown step \"" + verb + "\"";
    return false;
}

bool ScriptParser::Parse(const std::string& script, std::vector<ScriptStep>& steps, std::string& error)
{
    // On failure steps keeps the steps parsed before the bad line. number counts skipped lines
    // too, so the reported numbers match the file.
    steps.clear();
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (IsSkipped(line)) {
            continue;
        }
        ScriptStep step;
        std::string message;
        if (!ParseLine(line, step, message)) {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
        // The line number is set after ParseLine, because ParseLine resets the step.
        step.line = number;
        steps.push_back(step);
    }
    return true;
}

}  // namespace VunaSim
