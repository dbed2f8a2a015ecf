// Runs build/bin/vxplay as a user would and collects what it says.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vxtest {

struct PlayerRun {
    int status = -1;       // exit status; -1 when it did not exit by itself
    bool timedOut = false; // killed after the time allowed
    std::string out, err;  // standard output and error
    double seconds = 0;    // how long it ran
};

struct PlayerCall {
    std::vector<std::string> args;
    std::string folder;                                   // working folder; "" keeps the test's
    std::vector<std::pair<std::string, std::string>> env; // set (or, with an empty value, unset)
    std::string input;                                    // standard input
    int timeoutSeconds = 120;
};

// The player beside the engine in the build tree ($VX_BIN_DIR/vxplay).
std::string PlayerPath();
std::string BinFolder();

PlayerRun RunPlayer(const PlayerCall& call);

// The lines of `text` that are not empty.
std::vector<std::string> Lines(const std::string& text);

} // namespace vxtest
