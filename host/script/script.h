#pragma once

#include <string>
#include <vector>

#include "host/script/script_verbs.h"
#include "platform/support/SupportDefs.h"

// One action of a player script, checked for its form when the script is read,
// so that a script with a typo fails before anything has run.
struct ScriptAction {
    int32 line = 0;                       // 1-based line of the script, or position in --do
    std::string text;                     // the action as written, for messages
    std::string verb;                     // "configure", "tab", "screen", ...
    const ScriptVerbSpec* spec = nullptr; // the verb's entry in the table; set once parsed
    std::vector<std::string> args;
    int64 number = 0;   // the numeric argument, where the verb takes one
    int32 x = 0, y = 0; // `move`
};

// Parses a script: one action per line (`separator` '\n'), or actions separated
// by ';' (--do). '#' starts a comment line, whose quotes are prose; double
// quotes group words and allow an empty text (`set name ""`), and close within
// their line. On a malformed action (an unclosed quote, a number outside what
// its verb takes) answers false with "line N: ..." in `error`.
bool ParseScript(const std::string& text, char separator, std::vector<ScriptAction>* actions,
                 std::string& error);
