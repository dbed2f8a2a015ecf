/*
 * Turns script text into a list of checked actions, or stops at the first bad one with a message
 * giving its position. The text is cut into pieces at the separator and each piece into words,
 * which are matched against a table of word counts before the rules of the single verb apply.
 * Quotes survive the first cut because the second needs them to group words.
 */
#include "host/script.h"

#include <charconv>
#include <cstring>
#include <map>

namespace {

// How many words a verb takes; `rest` verbs join everything after the fixed
// words into their last argument, since titles and labels contain spaces.
struct VerbForm {
    int fixedWords; // words before the rest (or all of them when !rest)
    bool rest;      // a free text follows
    bool restMayBeEmpty;
};

// Built on the first call and shared afterwards. A verb missing here is refused as unknown,
// whatever shape_action() checks for it further down.
const std::map<std::string, VerbForm>& verb_forms() {
    static const std::map<std::string, VerbForm> forms = {
        {"configure", {0, false, false}}, {"tab", {0, true, false}},        {"screen", {1, false, false}},
        {"add", {0, true, false}},        {"remove", {1, false, false}},    {"select", {2, false, false}},
        {"click", {0, true, false}},      {"set", {1, true, true}},         {"color", {1, false, false}},
        {"key", {0, true, false}},        {"front", {0, true, false}},      {"move", {0, true, false}},
        {"close", {0, true, false}},      {"play", {1, false, false}},      {"seconds", {1, false, false}},
        {"song", {1, false, false}},      {"screenshot", {0, true, false}}, {"shot", {0, true, false}},
        {"wait", {1, false, false}},      {"quit", {0, false, false}},
    };
    return forms;
}

// Splits on blanks; "..." groups words and may be empty.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i >= text.size())
            break;
        std::string word;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos)
                close = text.size();
            // Without a closing quote the word runs to the end of the text; i then lands one past
            // the size, which ends the loop.
            word = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; i++) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

// Accepts the text only when all of it is one number: from_chars stops quietly at the first
// foreign character, so 12a is caught by ptr != end. A value beyond int64 fails through ec.
bool parse_number(const std::string& text, int64* value, int base = 10) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not read a 0x prefix, so it is skipped here. A bare 0x is left alone and
    // fails, since parsing stops at the x.
    if (base == 16 && text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0))
        begin += 2;
    auto [ptr, ec] = std::from_chars(begin, end, *value, base);
    return ec == std::errc() && ptr == end && begin != end;
}

// Checks the words of one action against its verb; fills `action` or names the fault.
bool shape_action(const std::vector<std::string>& words, ScriptAction* action, std::string* fault) {
    auto form = verb_forms().find(words[0]);
    if (form == verb_forms().end()) {
        *fault = "unknown action '" + words[0] + "'";
        return false;
    }
    action->verb = words[0];
    size_t count = words.size() - 1;
    const VerbForm& shape = form->second;
    if (shape.rest) {
        // Only set may leave its text empty: "set a" has count 1, which meets 1 + 0, and yields
        // the arguments a and "". A bare add has 0 where 0 + 1 is needed.
        if (count < size_t(shape.fixedWords) + (shape.restMayBeEmpty ? 0 : 1)) {
            *fault = "'" + action->verb + "' needs more words";
            return false;
        }
        for (int i = 1; i <= shape.fixedWords; i++)
            action->args.push_back(words[i]);
        action->args.push_back(join(words, 1 + shape.fixedWords, words.size()));
    } else {
        if (count != size_t(shape.fixedWords)) {
            *fault = "'" + action->verb + "' takes " + std::to_string(shape.fixedWords) + " word(s)";
            return false;
        }
        action->args.assign(words.begin() + 1, words.end());
    }

    // The word count is settled by now, so the branches below can index args without checking its
    // size.
    const std::string& verb = action->verb;
    if (verb == "screen" || verb == "remove" || verb == "play" || verb == "seconds" || verb == "wait") {
        if (!parse_number(action->args[0], &action->number) || action->number < 0) {
            *fault = "'" + verb + "' needs a number, not '" + action->args[0] + "'";
            return false;
        }
        if (verb == "screen" && (action->number < 1 || action->number > 64)) {
            *fault = "there is no screen " + action->args[0] + " (1 to 64)";
            return false;
        }
    } else if (verb == "select") {
        if (action->args[0] != "available" && action->args[0] != "active") {
            *fault = "'select' takes available or active, not '" + action->args[0] + "'";
            return false;
        }
        if (!parse_number(action->args[1], &action->number) || action->number < 0) {
            *fault = "'select' needs a row number, not '" + action->args[1] + "'";
            return false;
        }
    } else if (verb == "color") {
        // The number has to be an int64 here: 0xff0000ff is 4278190335, too large for int32.
        if (!parse_number(action->args[0], &action->number, 16) || action->number > 0xffffffffLL) {
            *fault = "'color' needs 0xRRGGBBAA, not '" + action->args[0] + "'";
            return false;
        }
    } else if (verb == "song" && action->args[0] != "next") {
        *fault = "'song' takes next, not '" + action->args[0] + "'";
        return false;
    } else if (verb == "move") {
        // The title may have several words, so the joined text is split again and read from the
        // back: "My Window 10 20" gives the title My Window, x 10 and y 20. Three parts are the
        // least that leave a word for the title.
        std::vector<std::string> parts = split_words(action->args[0]);
        int64 x = 0, y = 0;
        if (parts.size() < 3 || !parse_number(parts[parts.size() - 2], &x, 10) ||
            !parse_number(parts.back(), &y, 10)) {
            *fault = "'move' takes a title and X Y";
            return false;
        }
        action->x = int32(x);
        action->y = int32(y);
        action->args = {join(parts, 0, parts.size() - 2)};
    } else if (verb == "shot") {
        std::vector<std::string> parts = split_words(action->args[0]);
        if (parts.size() < 2) {
            *fault = "'shot' takes a title and a path";
            return false;
        }
        action->args = {join(parts, 0, parts.size() - 1), parts.back()};
    }
    return true;
}

// Splits on `separator` outside double quotes.
std::vector<std::string> split_actions(const std::string& text, char separator) {
    // Starting with one piece keeps pieces.back() valid from the first character on, even for
    // empty text.
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            pieces.emplace_back();
            continue;
        }
        // Dropping carriage returns lets text with CRLF line ends read like any other.
        if (c != '\r')
            pieces.back() += c;
    }
    return pieces;
}

} // namespace

// Appends to *actions without clearing it. After a fault the actions before the bad one are still
// there, so go by the return value.
bool parse_script(const std::string& text, char separator, std::vector<ScriptAction>* actions,
                  std::string* error) {
    std::vector<std::string> pieces = split_actions(text, separator);
    for (size_t i = 0; i < pieces.size(); i++) {
        std::vector<std::string> words = split_words(pieces[i]);
        if (words.empty() || words[0][0] == '#')
            continue;
        ScriptAction action;
        action.line = int32(i + 1);
        action.text = pieces[i];
        std::string fault;
        if (!shape_action(words, &action, &fault)) {
            *error = (separator == '\n' ? "line " : "action ") + std::to_string(i + 1) + ": " + fault;
            return false;
        }
        actions->push_back(std::move(action));
    }
    return true;
}
