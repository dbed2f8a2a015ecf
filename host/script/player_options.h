#pragma once

#include <string>
#include <vector>

#include "host/script/media_options.h"
#include "platform/support/SupportDefs.h"

// How the feeder thread paces the blocks it hands to the engine.
enum class Pacing {
    Audio,   // the block being heard through the sound device
    NoAudio, // the file's rate by the wall clock
    Fast,    // as fast as filter returns
};

// --setup's value that starts with an empty engine.
inline constexpr const char* kNoSetup = "none";
// --setup's value for the built-in setup, also with a script.
inline constexpr const char* kBuiltInSetup = "built-in";

struct PlayerOptions {
    std::vector<std::string> files; // files, folders and playlists, in order
    std::string enginePath;         // empty: `vortaxis` beside the player
    int32 blockFrames = 1024;
    Pacing pacing = Pacing::Audio;
    bool headless = false;
    bool desktop = false; // --desktop: the one-window view of the screen
    int32 screenWidth = 1024;
    int32 screenHeight = 768;
    int32 screenDepth = 32;
    bool screenGiven = false;  // --screen: the size stays, whatever the display
    int32 fullscreenWidth = 0; // 0: no full-screen mode of its own
    int32 fullscreenHeight = 0;
    int32 retraceHz = 60; // 0: no retrace clock
    bool retraceGiven = false;
    std::string scriptPath;   // "-" for standard input
    std::string inlineScript; // from --do
    std::string setupPath;    // --setup FILE, kNoSetup or kBuiltInSetup; empty: not given
    bool demo = false;
    bool reportLag = false;     // print how far the pictures lagged the sound
    bool allowFlashing = false; // no flash guard on the display and the video
    bool help = false;
    bool version = false;
    bool pacingGiven = false; // --no-audio or --fast
    MediaOptions media;       // sound devices, capture and video
};

// Parses the command line. On a bad option or value, answers false with one
// message naming it in `error`.
bool ParsePlayerOptions(int argc, char** argv, PlayerOptions* options, std::string& error);

// The options, grouped, one line each.
std::string PlayerUsage();
// "vxplay 0.1.0".
std::string PlayerVersion();
