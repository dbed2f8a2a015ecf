// Runs build/bin/vxplay as a user would and collects what it says.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vxtest {

struct PlayerRun {
    int status = -1;        // exit status; -1 when it did not exit by itself
    int signal = 0;         // the signal that ended it, if one did
    bool timedOut = false;  // killed after the time allowed
    std::string out, err;   // standard output and error
    double seconds = 0;     // how long it ran
    long peakKilobytes = 0; // its largest resident set (RunPlayer only)
};

struct PlayerCall {
    std::vector<std::string> args;
    std::string folder;                                   // working folder; "" keeps the test's
    std::vector<std::pair<std::string, std::string>> env; // set (or, with an empty value, unset)
    std::string input;                                    // standard input
    int timeoutSeconds = 120;
    // Run as the unprivileged user "nobody" when the test runs as the
    // superuser, whom file permissions do not stop.
    bool unprivileged = false;
    std::string program = {}; // "" runs PlayerPath()
};

// The environment of a player on the X display `display` alone: no other
// backend or Wayland chosen, SDL's X11 driver, and unless `sound` SDL's dummy
// sound device (with it, the test's own sound server, if it gives one).
inline std::vector<std::pair<std::string, std::string>> OnX11Display(const std::string& display,
                                                                     bool sound = false) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", display}, {"VX_BACKEND", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    if (!sound)
        env.emplace_back("SDL_AUDIODRIVER", "dummy");
    return env;
}

// The player beside the engine in the build tree ($VX_BIN_DIR/vxplay).
std::string PlayerPath();
std::string BinFolder();

PlayerRun RunPlayer(const PlayerCall& call);

// A player left running while the test looks at it; Stop() ends it.
class RunningPlayer {
public:
    explicit RunningPlayer(const PlayerCall& call);
    // Ends it (SIGTERM, then SIGKILL) unless it ended by itself.
    ~RunningPlayer();
    RunningPlayer(const RunningPlayer&) = delete;
    RunningPlayer& operator=(const RunningPlayer&) = delete;

    // True while it runs.
    bool Running();
    // Sends it `signal` and waits (up to 20 s, then SIGKILL) until it ends.
    PlayerRun StopWith(int signal);
    // Ends it and answers what it said (its output goes to files meanwhile).
    PlayerRun Stop();

private:
    int fPid = -1;
    std::string fOut, fErr;
    PlayerRun fRun;
    bool fStopped = false;
};

// The lines of `text` that are not empty.
std::vector<std::string> Lines(const std::string& text);

} // namespace vxtest
