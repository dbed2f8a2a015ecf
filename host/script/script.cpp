#include "host/script/script.h"

#include "host/script/script_verbs.h"
#include "host/script/script_words.h"

std::vector<std::string> SplitScriptWords(const std::string& text) {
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

std::string JoinScriptWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; i++) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

namespace {

// Checks the words of one action against its verb; fills `action` or names the fault.
bool ShapeAction(const std::vector<std::string>& words, ScriptAction* action, std::string& fault) {
    const ScriptVerbSpec* spec = FindScriptVerb(words[0]);
    if (spec == nullptr) {
        fault = "unknown action '" + words[0] + "'";
        return false;
    }
    action->verb = words[0];
    action->spec = spec;
    size_t count = words.size() - 1;
    if (spec->rest) {
        if (count < size_t(spec->fixedWords) + (spec->restMayBeEmpty ? 0 : 1)) {
            fault = "'" + action->verb + "' needs more words";
            return false;
        }
        for (int i = 1; i <= spec->fixedWords; i++)
            action->args.push_back(words[i]);
        action->args.push_back(JoinScriptWords(words, 1 + spec->fixedWords, words.size()));
    } else {
        if (count != size_t(spec->fixedWords)) {
            fault = "'" + action->verb + "' takes " + std::to_string(spec->fixedWords) + " word(s)";
            return false;
        }
        action->args.assign(words.begin() + 1, words.end());
    }
    return spec->shape == nullptr || spec->shape(*spec, *action, fault);
}

struct Piece {
    std::string text;
    bool unmatched = false; // a quote opened and not closed within it
};

// Splits on `separator` outside double quotes. A quote never spans a line:
// a newline inside one ends that piece as unmatched, so that one forgotten
// quote cannot swallow the rest of the script, nor shift its line numbers.
// A comment (a piece whose first word starts with '#') runs to the next
// separator whatever quotes it holds: `# a 12" screen` is prose.
std::vector<Piece> SplitActions(const std::string& text, char separator) {
    std::vector<Piece> pieces(1);
    bool quoted = false;
    bool comment = false;
    bool blankSoFar = true; // nothing but blanks yet in this piece
    for (char c : text) {
        if (c == '\n' && quoted) {
            pieces.back().unmatched = true;
            quoted = false;
        }
        if (blankSoFar && c == '#')
            comment = true;
        if (c != ' ' && c != '\t' && c != '\r')
            blankSoFar = false;
        if (c == '"' && !comment)
            quoted = !quoted;
        if (c == separator && !quoted) {
            pieces.emplace_back();
            comment = false;
            blankSoFar = true;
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

bool ParseScript(const std::string& text, char separator, std::vector<ScriptAction>* actions,
                 std::string& error) {
    // A byte-order mark, which some editors put before UTF-8 text, is no
    // part of the first action.
    const bool marked = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::vector<Piece> pieces = SplitActions(marked ? text.substr(3) : text, separator);
    for (size_t i = 0; i < pieces.size(); i++) {
        const std::string where = (separator == '\n' ? "line " : "action ") + std::to_string(i + 1) + ": ";
        if (pieces[i].unmatched) {
            error = where + "a '\"' is not closed (quotes pair within a line)";
            return false;
        }
        std::vector<std::string> words = SplitScriptWords(pieces[i].text);
        if (words.empty() || words[0][0] == '#')
            continue;
        ScriptAction action;
        action.line = int32(i + 1);
        // As written, without the spaces around it (`--do "a; b"`).
        const size_t first = pieces[i].text.find_first_not_of(" \t");
        const size_t last = pieces[i].text.find_last_not_of(" \t");
        action.text = pieces[i].text.substr(first, last - first + 1);
        std::string fault;
        if (!ShapeAction(words, &action, fault)) {
            error = where + fault;
            return false;
        }
        actions->push_back(std::move(action));
    }
    return true;
}
