#include "host/player_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

bool parse_int(std::string_view text, int32* value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool is_power_of_two(int32 value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// "WxH" or "WxHxD".
bool parse_size(std::string_view text, int32* width, int32* height, int32* depth) {
    size_t first = text.find('x');
    if (first == std::string_view::npos)
        return false;
    size_t second = text.find('x', first + 1);
    if ((second == std::string_view::npos) != (depth == nullptr))
        return false;
    std::string_view h = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                 : second - first - 1);
    if (!parse_int(text.substr(0, first), width) || !parse_int(h, height) || *width <= 0 || *height <= 0)
        return false;
    return depth == nullptr || parse_int(text.substr(second + 1), depth);
}

} // namespace

const char* player_usage() {
    return "usage: vxplay [options] [FILE ...]\n"
           "  --engine PATH          the engine image (default: vortaxis beside vxplay)\n"
           "  --block N              frames per block, a power of two (default 1024)\n"
           "  --no-audio             pace by the clock instead of the sound device\n"
           "  --fast                 feed blocks as fast as the engine takes them\n"
           "  --headless             no window on the display, even where there is one\n"
           "  --screen WxHxD         the virtual screen (default 1024x768x32; D is 8, 15, 16 or 32)\n"
           "  --fullscreen-mode WxH  the screen size while the engine is full screen\n"
           "  --retrace HZ|none      the retrace clock (default 60)\n"
           "  --script FILE          run the actions in FILE (- for standard input)\n"
           "  --do 'A; B'            run these actions\n"
           "  --demo                 play the built-in song with the built-in script\n"
           "  --report-lag           at the end, say how far the pictures lagged the sound\n"
           "  --help                 this text\n";
}

bool parse_player_options(int argc, char** argv, PlayerOptions* options, std::string* error) {
    auto value_of = [&](int& i, const char* option, std::string_view* value) {
        if (i + 1 >= argc) {
            *error = std::string("option ") + option + " needs a value";
            return false;
        }
        *value = argv[++i];
        return true;
    };
    auto bad_value = [&](const char* option, std::string_view value, const char* expected) {
        *error =
            std::string("bad value '") + std::string(value) + "' for " + option + ": expected " + expected;
        return false;
    };

    bool filesOnly = false;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options->files.emplace_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--engine") {
            if (!value_of(i, "--engine", &value))
                return false;
            options->enginePath = value;
        } else if (arg == "--block") {
            if (!value_of(i, "--block", &value))
                return false;
            if (!parse_int(value, &options->blockFrames) || !is_power_of_two(options->blockFrames) ||
                options->blockFrames > 65536)
                return bad_value("--block", value, "a power of two from 1 to 65536");
        } else if (arg == "--no-audio") {
            options->pacing = Pacing::NoAudio;
            options->pacingGiven = true;
        } else if (arg == "--fast") {
            options->pacing = Pacing::Fast;
            options->pacingGiven = true;
        } else if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--screen") {
            if (!value_of(i, "--screen", &value))
                return false;
            int32 depth = 0;
            if (!parse_size(value, &options->screenWidth, &options->screenHeight, &depth) ||
                (depth != 8 && depth != 15 && depth != 16 && depth != 32))
                return bad_value("--screen", value, "WxHxD with D one of 8, 15, 16, 32");
            options->screenDepth = depth;
        } else if (arg == "--fullscreen-mode") {
            if (!value_of(i, "--fullscreen-mode", &value))
                return false;
            if (!parse_size(value, &options->fullscreenWidth, &options->fullscreenHeight, nullptr))
                return bad_value("--fullscreen-mode", value, "WxH");
        } else if (arg == "--retrace") {
            if (!value_of(i, "--retrace", &value))
                return false;
            options->retraceGiven = true;
            if (value == "none")
                options->retraceHz = 0;
            else if (!parse_int(value, &options->retraceHz) || options->retraceHz <= 0 ||
                     options->retraceHz > 1000)
                return bad_value("--retrace", value, "a rate in Hz or none");
        } else if (arg == "--script") {
            if (!value_of(i, "--script", &value))
                return false;
            options->scriptPath = value;
        } else if (arg == "--do") {
            if (!value_of(i, "--do", &value))
                return false;
            if (!options->inlineScript.empty())
                options->inlineScript += ';';
            options->inlineScript += value;
        } else if (arg == "--demo") {
            options->demo = true;
        } else if (arg == "--report-lag") {
            options->reportLag = true;
        } else if (int media = parse_media_option(argc, argv, &i, &options->media, error); media != 0) {
            if (media < 0)
                return false;
        } else {
            *error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    return true;
}
