#include "host/vxplay/player_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/audio/capture_source.h"
#include "host/audio/regular_file.h"
#include "host/audio/sound_devices.h"
#include "host/player/song_list.h"
#include "host/vxplay/player_media.h"
#include "platform/server/Backend.h"

namespace vxplay {

namespace {

// Larger than any script or setup a person writes; what passes it is not one.
constexpr size_t kScriptLimit = 1 << 20;

// Reads at most one byte past the limit; false on a read error.
bool ReadAtMost(int fd, size_t limit, std::string* text) {
    char chunk[16384];
    while (text->size() <= limit) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text->append(chunk, size_t(got));
    }
    return true;
}

// Reads the script (or setup: `what`) at `path`, "-" for standard input.
bool ReadText(const std::string& path, const std::string& what, std::string* text, std::string& error) {
    const std::string named = path == "-" ? what + " on standard input" : what + " '" + path + "'";
    int fd = STDIN_FILENO;
    if (path != "-") {
        std::string why;
        fd = OpenRegularFile(path, why);
        if (fd < 0) {
            error = "cannot read " + named + ": " + why;
            return false;
        }
    }
    const bool read = ReadAtMost(fd, kScriptLimit, text);
    const int readError = errno;
    if (fd != STDIN_FILENO)
        close(fd);
    if (!read) {
        error = "cannot read " + named + ": " + std::strerror(readError);
        return false;
    }
    if (text->size() > kScriptLimit) {
        error = named + " is larger than " + std::to_string(kScriptLimit >> 20) + " MiB, too large for a " +
                what.substr(4);
        return false;
    }
    return true;
}

// The built-in setup, and the demo's: the four cells of a split picture with
// Spectrum, Scope (taking turns with Flarion: 8 s and 2 s), Spectrogram and
// Stereo field, that pattern repeated over all 64 chains so that every split
// shows a full picture (the copies' Scope plays alone: a turn needs its times
// set through the panel, which would slow every start for cells rarely seen).
// The engine window comes to the front when its first plug-in arrives, so the
// panel is brought back before the next one.
constexpr int kSetupCells = 64;

const char kFirstFourCells[] = R"(configure
add Spectrum
front FFT Configure
screen 2
add Scope
add Flarion
select active 0
click Configure...
set Time 8000
click Apply
select active 1
click Configure...
set Time 2000
click Apply
screen 3
add Spectrogram
screen 4
add "Stereo field"
)";

std::string BuiltInSetup() {
    static const char* const kPattern[] = {"Spectrum", "Scope", "Spectrogram", "\"Stereo field\""};
    std::string text = kFirstFourCells;
    for (int cell = 5; cell <= kSetupCells; cell++)
        text += "screen " + std::to_string(cell) + "\nadd " + kPattern[(cell - 1) % 4] + "\n";
    return text + "close FFT Configure\nkey 2\n";
}

bool ParseSetup(const std::string& text, ScriptBatch* batch, std::string& error) {
    std::string fault;
    if (!ParseScript(text, '\n', &batch->actions, fault)) {
        error = batch->source + ", " + fault;
        return false;
    }
    for (const ScriptAction& action : batch->actions) {
        if (!action.spec->inSetup) {
            error = batch->source + ", line " + std::to_string(action.line) + ": '" + action.verb +
                    "' is not a panel or key action, so it cannot be part of a setup";
            return false;
        }
    }
    return true;
}

// --setup FILE, none, built-in, or (when not given) the user's setup file, else the
// built-in one; a script starts from an empty engine unless --setup is given.
bool ReadSetup(PlayerSetup* setup, std::string& error) {
    const PlayerOptions& options = setup->options;
    std::string path = options.setupPath;
    if (path == kNoSetup || (path.empty() && (setup->scripted || options.demo)))
        return true;
    if (path.empty()) {
        std::string found = DefaultSetupPath();
        std::error_code ignored;
        if (!found.empty() && std::filesystem::is_regular_file(found, ignored))
            path = found;
    }
    std::string text;
    if (path.empty() || path == kBuiltInSetup) {
        setup->setup.source = "the built-in setup";
        text = BuiltInSetup();
    } else {
        setup->setup.source = "setup '" + path + "'";
        if (!ReadText(path, "the setup", &text, error))
            return false;
    }
    return ParseSetup(text, &setup->setup, error);
}

bool ReadScripts(PlayerSetup* setup, std::string& error) {
    const PlayerOptions& options = setup->options;
    if (!options.scriptPath.empty()) {
        ScriptBatch batch;
        batch.source = options.scriptPath == "-" ? "standard input" : "script '" + options.scriptPath + "'";
        std::string text, fault;
        if (!ReadText(options.scriptPath, "the script", &text, error))
            return false;
        if (!ParseScript(text, '\n', &batch.actions, fault)) {
            error = batch.source + ", " + fault;
            return false;
        }
        setup->scripts.push_back(std::move(batch));
    }
    if (!options.inlineScript.empty()) {
        ScriptBatch batch;
        batch.source = "--do";
        std::string fault;
        if (!ParseScript(options.inlineScript, ';', &batch.actions, fault)) {
            error = "--do, " + fault;
            return false;
        }
        setup->scripts.push_back(std::move(batch));
    }
    setup->scripted = !setup->scripts.empty();
    if (options.demo && !setup->scripted) {
        setup->scripted = true;
        setup->builtInDemoScript = true;
    }
    return true;
}

// Whether the player will show a window on a display: not headless, and a
// backend other than the headless one can work here.
bool WillShowADisplay(const PlayerOptions& options) {
    if (options.headless)
        return false;
    const char* forced = std::getenv("VX_BACKEND");
    if (forced != nullptr && std::strcmp(forced, "headless") == 0)
        return false;
    for (const backend_entry& entry : server_backends())
        if (std::strcmp(entry.name, "headless") != 0 && (entry.available == nullptr || entry.available()))
            return true;
    return false;
}

// Whether a sound server answers with the monitor of its default output.
bool SoundServerThere() {
    bool there;
    {
        CaptureSource probe;
        std::string ignored;
        there = probe.Open("", ignored);
    }
    ForgetSoundServerDrivers();
    return there;
}

// Started with nothing to play (from the desktop's menu) on a display: what
// the machine plays, when a sound server is there, else the demo. True when
// it chose one.
bool ChooseWhatToShow(PlayerOptions* options) {
    const MediaOptions& media = options->media;
    if (!options->files.empty() || options->demo || !options->scriptPath.empty() ||
        !options->inlineScript.empty() || media.capture || media.Rendering() || media.listDevices ||
        !WillShowADisplay(*options))
        return false;
    if (!options->pacingGiven && media.outputDevice.empty() && SoundServerThere()) {
        options->media.capture = true;
        return true;
    }
    std::fputs("vxplay: no file and no sound server to show, so this plays the demo\n", stderr);
    options->demo = true;
    return true;
}

constexpr int kDemoStripFrames = 8;
// Blocks of 1024 frames chosen by looking at the song: the strip runs over
// a kick, whose decay flashes the strobe at its third frame, and the picture
// shows the moment of the song's brightest flash.
constexpr int kDemoStripStart = 214;
constexpr int kDemoBrightest = 238;

} // namespace

std::string DefaultSetupPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return "";
        folder = std::filesystem::path(home) / ".config";
    }
    return (folder / "vortaxis" / "setup").string();
}

ScriptBatch DemoScript(bool display) {
    std::string text = BuiltInSetup();
    if (display) {
        // The whole song, heard and seen.
        text += "seconds 9\nwait 500\n";
    } else {
        text += "play " + std::to_string(kDemoStripStart) + "\n";
        for (int i = 1; i <= kDemoStripFrames; i++)
            text += "play 1\nshot FFT Window vxplay-demo-frame-" + std::to_string(i) + ".png\n";
        text += "play " + std::to_string(kDemoBrightest + 1 - kDemoStripStart - kDemoStripFrames) + "\n";
        text += "screenshot vxplay-demo.png\n";
    }
    ScriptBatch batch;
    batch.source = "the demo's script";
    std::string fault;
    ParseScript(text, '\n', &batch.actions, fault);
    return batch;
}

std::vector<std::string> DemoPictures() {
    std::vector<std::string> pictures = {"vxplay-demo.png"};
    for (int i = 1; i <= kDemoStripFrames; i++)
        pictures.push_back("vxplay-demo-frame-" + std::to_string(i) + ".png");
    return pictures;
}

SetupResult PreparePlayer(int argc, char** argv, PlayerSetup* setup, std::string& error) {
    if (!ParsePlayerOptions(argc, argv, &setup->options, error))
        return SetupResult::kBadInput;
    const PlayerOptions& options = setup->options;
    if (options.help)
        return SetupResult::kHelp;
    if (options.version)
        return SetupResult::kVersion;
    if (options.media.listDevices)
        return SetupResult::kListDevices;
    setup->chosenForMenu = ChooseWhatToShow(&setup->options);
    if (!PrepareMedia(setup, error))
        return SetupResult::kBadInput;
    if (options.demo && !options.files.empty()) {
        error = "--demo plays its own song; leave out the files ('" + options.files[0] + "')";
        return SetupResult::kBadInput;
    }
    if (!ReadScripts(setup, error) || !ReadSetup(setup, error))
        return SetupResult::kBadInput;
    if (options.files.empty() && !options.demo && !setup->scripted && !options.media.capture) {
        error = "no file to play";
        return SetupResult::kBadInput;
    }
    if (options.demo) {
        setup->songs.push_back(DemoSong());
    } else {
        std::vector<std::string> skipped;
        bool collected = CollectSongs(options.files, setup->songs, skipped, error);
        for (const std::string& line : skipped)
            std::fprintf(stderr, "vxplay: %s\n", line.c_str());
        if (!collected)
            return SetupResult::kBadInput;
    }
    std::string enginePath = options.enginePath.empty() ? EngineBesidePlayer() : options.enginePath;
    setup->engine = EngineImage::Load(enginePath, error);
    if (setup->engine == nullptr)
        return SetupResult::kBadInput;
    return SetupResult::kReady;
}

} // namespace vxplay
