// The player's script parser on any text: it answers actions or an error that
// names a line (an action of --do), and every action's line is one the text
// has. The first byte chooses the separator (--script lines or --do's ';').

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ';' : '\n';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<ScriptAction> actions;
    std::string error;
    const bool parsed = ParseScript(text, separator, &actions, error);
    if (!parsed) {
        const char* place = separator == ';' ? "action " : "line ";
        FUZZ_CHECK(error.rfind(place, 0) == 0, "error '%s'", error.c_str());
        return 0;
    }
    const int64_t lines = int64_t(std::count(text.begin(), text.end(), separator)) + 1;
    for (const ScriptAction& action : actions) {
        FUZZ_CHECK(action.line >= 1 && action.line <= lines, "line %d of %lld", int(action.line),
                   (long long)lines);
        FUZZ_CHECK(!action.verb.empty(), "an action without a verb on line %d", int(action.line));
        FUZZ_CHECK(action.spec != nullptr && action.verb == action.spec->name,
                   "line %d's verb '%s' is not its table entry's", int(action.line), action.verb.c_str());
    }
    return 0;
}
