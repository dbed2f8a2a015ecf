// BAlert without a display or automation: the terminal stands in for the
// window.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/interface/Alert.h"

namespace {

// The button a line names: its number or its label; -1 for neither.
int32 parse_choice(const std::string& line, const std::vector<std::string>& buttons) {
    char* end = nullptr;
    const long number = std::strtol(line.c_str(), &end, 10);
    // A line counts as a number only when digits were read and nothing follows them, so "1x" is
    // compared with the labels instead. So is a number past the last button, such as 5 with three
    // buttons.
    if (end != line.c_str() && *end == '\0' && number >= 0 && number < long(buttons.size()))
        return int32(number);
    for (size_t i = 0; i < buttons.size(); i++) {
        if (strcasecmp(line.c_str(), buttons[i].c_str()) == 0)
            return int32(i);
    }
    return -1;
}

bool read_line(std::string* line) {
    line->clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line->push_back(char(c));
    // End of input after some characters still yields a line; only end of input with nothing read
    // answers false.
    return c != EOF || !line->empty();
}

} // namespace

int32 BAlert::GoInTerminal() {
    const int32 preferred = CountButtons() - 1;
    std::printf("%s\n%s\n", Title(), fText.c_str());
    if (!fText.empty() && fText.back() != '\n')
        std::printf("\n");
    for (int32 i = 0; i < CountButtons(); i++)
        std::printf("  [%d] %s%s\n", int(i), fButtons[size_t(i)].c_str(), i == preferred ? " (default)" : "");
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO))
        return preferred;
    for (;;) {
        std::printf("Choice [%d]: ", int(preferred));
        // The prompt has no newline, so it is flushed to appear before the read blocks.
        std::fflush(stdout);
        std::string line;
        // End of input takes the default too, otherwise this loop would prompt forever.
        if (!read_line(&line) || line.empty())
            return preferred;
        const int32 choice = parse_choice(line, fButtons);
        if (choice >= 0)
            return choice;
    }
}
