// Everything vxplay was given, read and checked before anything starts: the
// options, the scripts, the decoded files and the loaded engine image. A
// fault in any of them is reported before a window or a thread exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/player/engine_image.h"
#include "host/player/songs.h"
#include "host/render/video_target.h"
#include "host/script/player_options.h"
#include "host/script/script.h"

namespace vxplay {

// Actions from one source, named for messages.
struct ScriptBatch {
    std::string source; // "script 'x.txt'", "standard input", "--do", "the demo"
    std::vector<ScriptAction> actions;
};

struct PlayerSetup {
    PlayerOptions options;
    bool scripted = false;          // playback is driven by the script only
    bool builtInDemoScript = false; // --demo without a script of its own
    // Started with nothing to play on a display (from the desktop's menu):
    // the capture or the demo was chosen for the user.
    bool chosenForMenu = false;
    // Panel and key actions run before the first block; empty for none.
    ScriptBatch setup;
    std::vector<ScriptBatch> scripts;
    std::vector<Song> songs;
    std::unique_ptr<EngineImage> engine;
    VideoTarget renderTarget; // with --render
};

enum class SetupResult { kReady, kHelp, kVersion, kListDevices, kBadInput };

// [main thread] Reads the command line, then the scripts, decodes the files
// and loads the engine image, in that order, stopping at the first fault
// with one line in `error` that names it. Nothing is started.
SetupResult PreparePlayer(int argc, char** argv, PlayerSetup* setup, std::string& error);

// [any thread] Where a setup is looked for when --setup is not given:
// $XDG_CONFIG_HOME/vortaxis/setup, or ~/.config/vortaxis/setup.
std::string DefaultSetupPath();

// [any thread] The demo's own script: with a display it plays the song in
// real time; without one it writes vxplay-demo.png and a strip of frames
// vxplay-demo-frame-N.png into the current folder.
ScriptBatch DemoScript(bool display);
// The files the headless demo writes, for its closing words.
std::vector<std::string> DemoPictures();

} // namespace vxplay
