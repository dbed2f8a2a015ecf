#include "host/script/script.h"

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

bool parse_number(const std::string& text, int64* value, int base = 10) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (base == 16 && text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0))
        begin += 2;
    auto [ptr, ec] = std::from_chars(begin, end, *value, base);
    return ec == std::errc() && ptr == end && begin != end;
}

// Digits with an optional minus, whether or not they fit in 64 bits.
bool is_integer(const std::string& text) {
    size_t digits = text.size() > 1 && text[0] == '-' ? 1 : 0;
    return digits < text.size() && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// What each verb's numbers may be. Past these a number is a slip of the
// keyboard, and the arithmetic on it (frames, microseconds, pixels) would
// overflow.
struct NumberRange {
    int64 low, high;
    const char* unit;
};

const std::map<std::string, NumberRange>& number_ranges() {
    static const std::map<std::string, NumberRange> ranges = {
        {"remove", {0, INT32_MAX, "(a row)"}},   {"select", {0, INT32_MAX, "(a row)"}},
        {"play", {0, INT32_MAX, "blocks"}},      {"seconds", {0, 86400, "seconds"}},
        {"wait", {0, 86400000, "milliseconds"}}, {"move", {-1000000, 1000000, "pixels"}},
    };
    return ranges;
}

// Reads the number `text` for `verb`; false with the fault named when it is
// not a whole number (`notANumber`) or out of the verb's range.
bool read_number(const std::string& verb, const std::string& text, const std::string& notANumber,
                 int64* value, std::string* fault) {
    if (!is_integer(text)) {
        *fault = notANumber;
        return false;
    }
    const NumberRange& range = number_ranges().at(verb);
    if (!parse_number(text, value) || *value < range.low || *value > range.high) {
        *fault = "'" + verb + "' takes " + std::to_string(range.low) + " to " + std::to_string(range.high) +
                 " " + range.unit + ", not '" + text + "'";
        return false;
    }
    return true;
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

    const std::string& verb = action->verb;
    if (verb == "screen") {
        if (!parse_number(action->args[0], &action->number) || action->number < 1 || action->number > 64) {
            *fault = "there is no screen " + action->args[0] + " (1 to 64)";
            return false;
        }
    } else if (verb == "remove" || verb == "play" || verb == "seconds" || verb == "wait") {
        const std::string& text = action->args[0];
        return read_number(verb, text, "'" + verb + "' needs a number, not '" + text + "'", &action->number,
                           fault);
    } else if (verb == "select") {
        if (action->args[0] != "available" && action->args[0] != "active") {
            *fault = "'select' takes available or active, not '" + action->args[0] + "'";
            return false;
        }
        const std::string& text = action->args[1];
        return read_number(verb, text, "'select' needs a row number, not '" + text + "'", &action->number,
                           fault);
    } else if (verb == "color") {
        if (!parse_number(action->args[0], &action->number, 16) || action->number < 0 ||
            action->number > 0xffffffffLL) {
            *fault = "'color' needs 0xRRGGBBAA, not '" + action->args[0] + "'";
            return false;
        }
    } else if (verb == "song" && action->args[0] != "next") {
        *fault = "'song' takes next, not '" + action->args[0] + "'";
        return false;
    } else if (verb == "move") {
        std::vector<std::string> parts = split_words(action->args[0]);
        const std::string form = "'move' takes a title and X Y";
        int64 x = 0, y = 0;
        if (parts.size() < 3) {
            *fault = form;
            return false;
        }
        if (!read_number(verb, parts[parts.size() - 2], form, &x, fault) ||
            !read_number(verb, parts.back(), form, &y, fault))
            return false;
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

struct Piece {
    std::string text;
    bool unmatched = false; // a quote opened and not closed within it
};

// Splits on `separator` outside double quotes. A quote never spans a line:
// a newline inside one ends that piece as unmatched, so that one forgotten
// quote cannot swallow the rest of the script, nor shift its line numbers.
std::vector<Piece> split_actions(const std::string& text, char separator) {
    std::vector<Piece> pieces(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '\n' && quoted) {
            pieces.back().unmatched = true;
            quoted = false;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            pieces.emplace_back();
            continue;
        }
        if (c != '\r')
            pieces.back().text += c;
    }
    if (quoted)
        pieces.back().unmatched = true;
    return pieces;
}

} // namespace

bool parse_script(const std::string& text, char separator, std::vector<ScriptAction>* actions,
                  std::string* error) {
    // A byte-order mark, which some editors put before UTF-8 text, is no
    // part of the first action.
    const bool marked = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::vector<Piece> pieces = split_actions(marked ? text.substr(3) : text, separator);
    for (size_t i = 0; i < pieces.size(); i++) {
        const std::string where = (separator == '\n' ? "line " : "action ") + std::to_string(i + 1) + ": ";
        // Even in a comment: the quote may be the one that was meant to close
        // a title on an earlier line.
        if (pieces[i].unmatched) {
            *error = where + "a '\"' is not closed (quotes pair within a line)";
            return false;
        }
        std::vector<std::string> words = split_words(pieces[i].text);
        if (words.empty() || words[0][0] == '#')
            continue;
        ScriptAction action;
        action.line = int32(i + 1);
        // As written, without the spaces around it (`--do "a; b"`).
        const size_t first = pieces[i].text.find_first_not_of(" \t");
        const size_t last = pieces[i].text.find_last_not_of(" \t");
        action.text = pieces[i].text.substr(first, last - first + 1);
        std::string fault;
        if (!shape_action(words, &action, &fault)) {
            *error = where + fault;
            return false;
        }
        actions->push_back(std::move(action));
    }
    return true;
}
