// The options for sound devices, capture and rendering a video, read beside
// the rest of the command line.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

// --render-window's value that films the whole screen.
inline constexpr const char* kRenderScreen = "screen";

struct MediaOptions {
    bool capture = false;
    std::string captureDevice; // "": the monitor of the default output
    bool listDevices = false;
    std::string outputDevice; // "": SDL's default output
    std::string renderPath;   // "": no video
    std::string renderWindow; // "": the engine's picture; kRenderScreen: the whole screen
    int32 renderWidth = 1920; // the engine's picture in a video (--size)
    int32 renderHeight = 1080;
    bool sizeGiven = false;
    std::string videoCodec; // "": the container's usual one
    int32 fps = 60;
    bool fpsGiven = false;

    bool Rendering() const { return !renderPath.empty(); }
    // A video of the engine's picture, full screen at the video's size.
    bool FilmingEngine() const { return Rendering() && renderWindow.empty(); }
};

// Tries argv[*i] as one of these options, taking its value (and moving *i
// past it) where it has one. Answers 1 when it was one, 0 when it is none of
// them, -1 on a bad or missing value with the message in `error`.
int ParseMediaOption(int argc, char** argv, int* i, MediaOptions* options, std::string& error);

// The lines of the usage text for these options.
const char* MediaUsage();

// The combinations that make no sense, found before anything starts: "" when
// they fit, else one line naming them. `files` counts the files given.
std::string CheckMediaOptions(const MediaOptions& options, size_t files, bool demo, bool pacingGiven);
