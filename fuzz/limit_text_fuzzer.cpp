// The settings view's limits on any text, against a reading written out here
// digit by digit: white space, a sign, base-10 digits, saturated at the 32-bit
// range, negatives as 0.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "plugins/shell/limit_text.h"

namespace {

int32_t ReferenceLimit(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    if (negative)
        return 0;
    return int32_t(std::min<int64_t>(value, INT32_MAX));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A text control's text ends at its first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = text.substr(0, text.find('\0'));
    const int32_t parsed = shell::ParseLimit(shown.c_str());
    const int32_t wanted = ReferenceLimit(shown);
    FUZZ_CHECK(parsed == wanted, "'%s' reads as %d, not %d", shown.c_str(), int(parsed), int(wanted));
    return 0;
}
