#include "host/script/script_verbs.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "host/script/script.h"
#include "host/script/script_words.h"

namespace {

bool ParseNumber(const std::string& text, int64& value, int base = 10) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (base == 16 && text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0))
        begin += 2;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    return ec == std::errc() && ptr == end && begin != end;
}

// Digits with an optional minus, whether or not they fit in 64 bits.
bool IsInteger(const std::string& text) {
    size_t digits = text.size() > 1 && text[0] == '-' ? 1 : 0;
    return digits < text.size() && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Reads the number `text` within the verb's range; false with the fault
// named when it is not a whole number (`notANumber`) or out of range.
bool ReadNumber(const ScriptVerbSpec& spec, const std::string& text, const std::string& notANumber,
                int64& value, std::string& fault) {
    if (!IsInteger(text)) {
        fault = notANumber;
        return false;
    }
    if (!ParseNumber(text, value) || value < spec.low || value > spec.high) {
        // As a named string: a temporary on the left of "'" + ... sets off
        // GCC 12's -Wrestrict false positive at -O3.
        const std::string verb = spec.name;
        fault = "'" + verb + "' takes " + std::to_string(spec.low) + " to " + std::to_string(spec.high) +
                " " + spec.unit + ", not '" + text + "'";
        return false;
    }
    return true;
}

// A number as the only word: remove, play, seconds, wait.
bool ShapeNumber(const ScriptVerbSpec& spec, ScriptAction& action, std::string& fault) {
    const std::string& text = action.args[0];
    return ReadNumber(spec, text, "'" + action.verb + "' needs a number, not '" + text + "'", action.number,
                      fault);
}

bool ShapeScreen(const ScriptVerbSpec&, ScriptAction& action, std::string& fault) {
    if (!ParseNumber(action.args[0], action.number) || action.number < 1 || action.number > 64) {
        fault = "there is no screen " + action.args[0] + " (1 to 64)";
        return false;
    }
    return true;
}

bool ShapeSelect(const ScriptVerbSpec& spec, ScriptAction& action, std::string& fault) {
    if (action.args[0] != "available" && action.args[0] != "active") {
        fault = "'select' takes available or active, not '" + action.args[0] + "'";
        return false;
    }
    const std::string& text = action.args[1];
    return ReadNumber(spec, text, "'select' needs a row number, not '" + text + "'", action.number, fault);
}

bool ShapeColor(const ScriptVerbSpec&, ScriptAction& action, std::string& fault) {
    if (!ParseNumber(action.args[0], action.number, 16) || action.number < 0 ||
        action.number > 0xffffffffLL) {
        fault = "'color' needs 0xRRGGBBAA, not '" + action.args[0] + "'";
        return false;
    }
    return true;
}

bool ShapeSong(const ScriptVerbSpec&, ScriptAction& action, std::string& fault) {
    if (action.args[0] != "next") {
        fault = "'song' takes next, not '" + action.args[0] + "'";
        return false;
    }
    return true;
}

bool ShapeMove(const ScriptVerbSpec& spec, ScriptAction& action, std::string& fault) {
    std::vector<std::string> parts = SplitScriptWords(action.args[0]);
    const std::string form = "'move' takes a title and X Y";
    int64 x = 0, y = 0;
    if (parts.size() < 3) {
        fault = form;
        return false;
    }
    if (!ReadNumber(spec, parts[parts.size() - 2], form, x, fault) ||
        !ReadNumber(spec, parts.back(), form, y, fault))
        return false;
    action.x = int32(x);
    action.y = int32(y);
    action.args = {JoinScriptWords(parts, 0, parts.size() - 2)};
    return true;
}

bool ShapeShot(const ScriptVerbSpec&, ScriptAction& action, std::string& fault) {
    std::vector<std::string> parts = SplitScriptWords(action.args[0]);
    if (parts.size() < 2) {
        fault = "'shot' takes a title and a path";
        return false;
    }
    action.args = {JoinScriptWords(parts, 0, parts.size() - 1), parts.back()};
    return true;
}

using V = ScriptVerb;
using P = VerbPlayback;
constexpr int64 kRows = INT32_MAX;

// clang-format off
constexpr ScriptVerbSpec kScriptVerbs[] = {
    // verb, name, words, help,
    //   fixed words, rest, rest may be empty, low, high, unit, in a setup, playback, shape
    {V::kConfigure, "configure", "", "the engine's configure: opens \"FFT Configure\"",
        0, false, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kTab, "tab", "NAME", "clicks the panel's tab NAME",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kScreen, "screen", "N", "picks \"Screen N\" in the panel's pop-up",
        1, false, false, 1, 64, nullptr, true, P::kNone, ShapeScreen},
    {V::kAdd, "add", "NAME", "drags the Available row NAME onto the Active list",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kRemove, "remove", "INDEX", "drags the Active row INDEX onto the Available list",
        1, false, false, 0, kRows, "(a row)", true, P::kNone, ShapeNumber},
    {V::kSelect, "select", "available|active INDEX", "clicks that row",
        2, false, false, 0, kRows, "(a row)", true, P::kNone, ShapeSelect},
    {V::kClick, "click", "LABEL", "clicks what is labelled LABEL",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kSet, "set", "VIEWNAME TEXT", "replaces the text of the text control VIEWNAME",
        1, true, true, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kColor, "color", "0xRRGGBBAA", "picks the colour in the front window's colour control",
        1, false, false, 0, 0, nullptr, true, P::kNone, ShapeColor},
    {V::kKey, "key", "CHARS", "presses and releases each character in the engine window",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kFront, "front", "TITLE", "brings the window to the front by its tab",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kMove, "move", "TITLE X Y", "drags the window's tab so that its content's top-left lands at X, Y",
        0, true, false, -1000000, 1000000, "pixels", true, P::kNone, ShapeMove},
    {V::kClose, "close", "TITLE", "clicks the window's close box",
        0, true, false, 0, 0, nullptr, true, P::kNone, nullptr},
    {V::kPlay, "play", "N", "feeds the next N blocks, each once the previous one was taken",
        1, false, false, 0, kRows, "blocks", false, P::kBlocks, ShapeNumber},
    {V::kSeconds, "seconds", "S", "plays the next S seconds, paced as the options say",
        1, false, false, 0, 86400, "seconds", false, P::kSeconds, ShapeNumber},
    {V::kSong, "song", "next", "moves to the start of the next file",
        1, false, false, 0, 0, nullptr, false, P::kNextSong, ShapeSong},
    {V::kScreenshot, "screenshot", "PATH", "the whole virtual screen as an RGB PNG",
        0, true, false, 0, 0, nullptr, false, P::kNone, nullptr},
    {V::kShot, "shot", "TITLE PATH", "one window's content area as it is on the screen",
        0, true, false, 0, 0, nullptr, false, P::kNone, ShapeShot},
    {V::kWait, "wait", "MS", "waits",
        1, false, false, 0, 86400000, "milliseconds", false, P::kNone, ShapeNumber},
    {V::kQuit, "quit", "", "ends the script here",
        0, false, false, 0, 0, nullptr, false, P::kNone, nullptr},
};
// clang-format on

constexpr bool InVerbOrder() {
    for (size_t i = 0; i < std::size(kScriptVerbs); i++)
        if (kScriptVerbs[i].verb != ScriptVerb(i))
            return false;
    return std::size(kScriptVerbs) == size_t(ScriptVerb::kCount);
}
static_assert(InVerbOrder(), "one entry per ScriptVerb, in its order");

} // namespace

std::span<const ScriptVerbSpec> ScriptVerbs() {
    return kScriptVerbs;
}

const ScriptVerbSpec* FindScriptVerb(const std::string& name) {
    for (const ScriptVerbSpec& spec : kScriptVerbs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

std::string ScriptVerbsUsage() {
    std::string text;
    for (const ScriptVerbSpec& spec : kScriptVerbs) {
        std::string left =
            std::string("  ") + spec.name + (spec.words[0] ? std::string(" ") + spec.words : "");
        left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
        text += left + spec.help + "\n";
    }
    std::string inSetup;
    for (const ScriptVerbSpec& spec : kScriptVerbs)
        if (spec.inSetup)
            inSetup += std::string(inSetup.empty() ? "" : ", ") + spec.name;
    return text + "A setup holds only " + inSetup + ".\n";
}
