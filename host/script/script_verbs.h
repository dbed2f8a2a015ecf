// The verbs of the player's scripts, in one table that the parser, the
// runner, the setup check and --help all read. A new verb is one entry in
// kScriptVerbs (script_verbs.cpp) and its behaviour in ScriptRunner::Do; the
// build fails until both are there.
#pragma once

#include <span>
#include <string>

#include "platform/support/SupportDefs.h"

struct ScriptAction;

// In the order of the table, which --help and docs/vxplay.md follow.
enum class ScriptVerb {
    kConfigure,
    kTab,
    kScreen,
    kAdd,
    kRemove,
    kSelect,
    kClick,
    kSet,
    kColor,
    kKey,
    kFront,
    kMove,
    kClose,
    kPlay,
    kSeconds,
    kSong,
    kScreenshot,
    kShot,
    kWait,
    kQuit,
    kCount
};

// What an action does to playback, told before a script runs.
enum class VerbPlayback {
    kNone,
    kBlocks,   // feeds `number` blocks as fast as the engine takes them
    kSeconds,  // plays `number` seconds, paced as the options say
    kNextSong, // moves to the next file
};

struct ScriptVerbSpec {
    ScriptVerb verb;
    const char* name;
    const char* words; // what follows the name, for --help ("TITLE X Y")
    const char* help;  // one line for --help
    // How many words it takes; `rest` verbs join everything after the fixed
    // words into their last argument, since titles and labels contain spaces.
    int fixedWords; // words before the rest (or all of them when !rest)
    bool rest;      // a free text follows
    bool restMayBeEmpty;
    // What its numbers may be, where it takes any (unit null: none). Past
    // these a number is a slip of the keyboard, and the arithmetic on it
    // (frames, microseconds, pixels) would overflow.
    int64 low, high;
    const char* unit;
    bool inSetup; // a panel, window or key action: nothing that plays or writes
    VerbPlayback playback;
    // Reads and checks the words after their count was found right; answers
    // false with the fault named. Null: the words are taken as they are.
    bool (*shape)(const ScriptVerbSpec& spec, ScriptAction& action, std::string& fault);
};

// [any thread] Every verb, in ScriptVerb's order.
std::span<const ScriptVerbSpec> ScriptVerbs();
// [any thread] The verb named `name`, or null.
const ScriptVerbSpec* FindScriptVerb(const std::string& name);
// [any thread] One line per verb with its words and help, for --help.
std::string ScriptVerbsUsage();
