#include "host/script/player_options.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

#include "host/script/script_verbs.h"

namespace {

bool ParseInt(std::string_view text, int32* value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool IsPowerOfTwo(int32 value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// "WxH" or "WxHxD".
bool ParseSize(std::string_view text, int32* width, int32* height, int32* depth) {
    size_t first = text.find('x');
    if (first == std::string_view::npos)
        return false;
    size_t second = text.find('x', first + 1);
    if ((second == std::string_view::npos) != (depth == nullptr))
        return false;
    std::string_view h = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                 : second - first - 1);
    if (!ParseInt(text.substr(0, first), width) || !ParseInt(h, height) || *width <= 0 || *height <= 0)
        return false;
    return depth == nullptr || ParseInt(text.substr(second + 1), depth);
}

// One option: its name, the word for its value (null for a switch), the
// group it is listed under, its line of help, and what it does. `apply`
// answers false with what was expected when the value is bad.
struct OptionSpec {
    const char* name;
    const char* value;
    const char* group;
    const char* help;
    std::function<bool(PlayerOptions&, std::string_view value, const char** expected)> apply;
};

// The groups in the order --help lists them; the sound devices, capture and
// video options (media_options.h) follow "Playing".
const char* const kGroups[] = {"Playing", "Picture", "Scripts and setups", "Other"};

const std::vector<OptionSpec>& OptionSpecs() {
    using O = PlayerOptions&;
    using V = std::string_view;
    static const std::vector<OptionSpec> specs = {
        {"--no-audio", nullptr, "Playing", "no sound; the blocks follow the file's rate by the clock",
         [](O o, V, const char**) { return o.pacing = Pacing::NoAudio, o.pacingGiven = true; }},
        {"--fast", nullptr, "Playing", "feed blocks as fast as the engine takes them",
         [](O o, V, const char**) { return o.pacing = Pacing::Fast, o.pacingGiven = true; }},
        {"--block", "N", "Playing", "frames per block, a power of two (default 1024)",
         [](O o, V v, const char** expected) {
             *expected = "a power of two from 1 to 65536";
             return ParseInt(v, &o.blockFrames) && IsPowerOfTwo(o.blockFrames) && o.blockFrames <= 65536;
         }},
        {"--report-lag", nullptr, "Playing", "at the end, say how far the pictures lagged the sound",
         [](O o, V, const char**) { return o.reportLag = true, true; }},
        {"--headless", nullptr, "Picture", "no window on the display, even where there is one",
         [](O o, V, const char**) { return o.headless = true, true; }},
        {"--desktop", nullptr, "Picture",
         "the whole virtual screen in one window on the display, instead of a desktop window for each window",
         [](O o, V, const char**) { return o.desktop = true, true; }},
        {"--screen", "WxHxD", "Picture",
         "the virtual screen (default 1024x768x32, or the display's size when smaller; D is 8, 15, 16 or 32)",
         [](O o, V v, const char** expected) {
             // The engine's window and the panel need a VGA screen to be reached at all.
             *expected = "WxHxD of at least 640x480, with D one of 8, 15, 16, 32";
             int32 depth = 0;
             if (!ParseSize(v, &o.screenWidth, &o.screenHeight, &depth) || o.screenWidth < 640 ||
                 o.screenHeight < 480 || (depth != 8 && depth != 15 && depth != 16 && depth != 32))
                 return false;
             o.screenDepth = depth;
             o.screenGiven = true;
             return true;
         }},
        {"--allow-flashing", nullptr, "Picture",
         "show and film the pictures as drawn, even where they flash more than three times a second",
         [](O o, V, const char**) { return o.allowFlashing = true, true; }},
        {"--fullscreen-mode", "WxH", "Picture", "the screen size while the engine is full screen",
         [](O o, V v, const char** expected) {
             *expected = "WxH";
             return ParseSize(v, &o.fullscreenWidth, &o.fullscreenHeight, nullptr);
         }},
        {"--retrace", "HZ|none", "Picture", "the retrace clock (default 60)",
         [](O o, V v, const char** expected) {
             *expected = "a rate in Hz or none";
             o.retraceGiven = true;
             if (v == "none")
                 return o.retraceHz = 0, true;
             return ParseInt(v, &o.retraceHz) && o.retraceHz > 0 && o.retraceHz <= 1000;
         }},
        {"--setup", "FILE|none|built-in", "Scripts and setups",
         "panel and key actions run before the first block (default: ~/.config/vortaxis/setup, else the "
         "built-in one)",
         [](O o, V v, const char** expected) {
             *expected = "a file, none or built-in";
             o.setupPath = v;
             return !v.empty();
         }},
        {"--script", "FILE", "Scripts and setups", "run the actions in FILE (- for standard input)",
         [](O o, V v, const char**) { return o.scriptPath = v, true; }},
        {"--do", "'A; B'", "Scripts and setups", "run these actions",
         [](O o, V v, const char**) {
             if (!o.inlineScript.empty())
                 o.inlineScript += ';';
             o.inlineScript += v;
             return true;
         }},
        {"--demo", nullptr, "Scripts and setups", "play the built-in song with the built-in script",
         [](O o, V, const char**) { return o.demo = true, true; }},
        {"--engine", "PATH", "Other", "the engine image (default: vortaxis beside vxplay)",
         [](O o, V v, const char**) { return o.enginePath = v, true; }},
        {"--version", nullptr, "Other", "print the version",
         [](O o, V, const char**) { return o.version = true, true; }},
        {"--help", nullptr, "Other", "this text", [](O o, V, const char**) { return o.help = true, true; }},
    };
    return specs;
}

const OptionSpec* FindOption(std::string_view name) {
    if (name == "-h")
        name = "--help";
    for (const OptionSpec& spec : OptionSpecs())
        if (name == spec.name)
            return &spec;
    return nullptr;
}

} // namespace

std::string PlayerUsage() {
    std::string text = "usage: vxplay [options] [FILE|FOLDER|PLAYLIST.m3u ...]\n";
    for (const char* group : kGroups) {
        text += std::string("\n") + group + ":\n";
        for (const OptionSpec& spec : OptionSpecs()) {
            if (std::strcmp(spec.group, group) != 0)
                continue;
            std::string left =
                std::string("  ") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
            left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
            text += left + spec.help + "\n";
        }
        if (std::strcmp(group, "Playing") == 0)
            text += std::string("\nSound devices, capture and video:\n") + MediaUsage();
        if (std::strcmp(group, "Scripts and setups") == 0)
            text += std::string("\nScript actions:\n") + ScriptVerbsUsage();
    }
    return text;
}

std::string PlayerVersion() {
#ifdef VX_VERSION
    return std::string("vxplay ") + VX_VERSION;
#else
    return "vxplay";
#endif
}

bool ParsePlayerOptions(int argc, char** argv, PlayerOptions* options, std::string& error) {
    bool filesOnly = false;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options->files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        const OptionSpec* spec = FindOption(arg);
        if (spec == nullptr) {
            if (int media = ParseMediaOption(argc, argv, &i, &options->media, error); media != 0) {
                if (media < 0)
                    return false;
                continue;
            }
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        std::string_view value;
        if (spec->value != nullptr) {
            if (i + 1 >= argc) {
                error = std::string("option ") + spec->name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        const char* expected = "";
        if (!spec->apply(*options, value, &expected)) {
            error = std::string("bad value '") + std::string(value) + "' for " + spec->name + ": expected " +
                    expected;
            return false;
        }
    }
    return true;
}
