/*
 * Reads the media options one per call into a shared MediaOptions, then judges their combinations
 * in a separate step. The caller owns the index into argv, and an option with a value moves it
 * onto that value. CheckMediaOptions() has to run after the last option is read, because options
 * may come in any order and a conflict shows only once all are known. It relies on empty strings
 * and the given flags to tell what the user left out.
 */
#include "host/script/media_options.h"

#include <charconv>
#include <string_view>

namespace {

// On success *i rests on the value itself, so the caller still steps once to reach the next
// option; on failure it has not moved. The next word is taken whatever it looks like, even with a
// leading dash.
bool TakeValue(int argc, char** argv, int* i, const char* option, std::string* value, std::string& error) {
    if (*i + 1 >= argc) {
        error = std::string("option ") + option + " needs a value";
        return false;
    }
    *value = argv[++*i];
    return true;
}

// Video encoders take even sides (their colour planes are halved); the
// window server's screen is at most 16384 a side.
constexpr int32 kSmallestSide = 16;
// Both limits also go into the error text for --size, so a change here shows up there by itself.
constexpr int32 kLargestSide = 8192;

// Splits at the first lower-case x: 1920x1080 gives 1920 and 1080, while 1920x1080x2 fails because
// "1080x2" is not wholly a number. The outputs are written only once both sides have passed.
bool ParseVideoSize(std::string_view text, int32* width, int32* height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    int32 w = 0, h = 0;
    auto parse = [](std::string_view part, int32* value) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *value);
        // from_chars is content with a leading number, so the end has to be compared as well; an
        // empty side fails through ec.
        return ec == std::errc() && end == part.data() + part.size();
    };
    if (!parse(text.substr(0, x), &w) || !parse(text.substr(x + 1), &h))
        return false;
    for (int32 side : {w, h})
        if (side < kSmallestSide || side > kLargestSide || side % 2 != 0)
            return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace

// The defaults named in this text repeat the initial values in MediaOptions; change them together.
const char* MediaUsage() {
    return "  --capture [DEVICE]     show what the sound server plays (the default output's monitor)\n"
           "                         or what DEVICE captures; nothing is played back\n"
           "  --list-devices         list the output and capture devices\n"
           "  --output DEVICE        play through this output device\n"
           "  --render OUT           write a video of the files (.mp4, .mkv, .webm) as fast as it goes\n"
           "  --render-window TITLE  film that window's content (screen: the whole screen) instead of the\n"
           "                         engine's picture\n"
           "  --size WxH             the engine's picture in the video, full screen (default 1920x1080)\n"
           "  --fps N                video frames a second (default 60)\n"
           "  --video-codec NAME     an FFmpeg encoder instead of the container's usual one\n";
}

int ParseMediaOption(int argc, char** argv, int* i, MediaOptions* options, std::string& error) {
    std::string_view arg = argv[*i];
    if (arg == "--capture") {
        options->capture = true;
        // The device is optional: a following word that is no option names it.
        if (*i + 1 < argc && argv[*i + 1][0] != '-')
            options->captureDevice = argv[++*i];
        return 1;
    }
    if (arg == "--list-devices") {
        options->listDevices = true;
        return 1;
    }
    // These four options differ only in the string they fill, so a pointer to that field lets them
    // share one path. nullptr means the word is none of them, and the checks go on below.
    std::string* text = arg == "--output"          ? &options->outputDevice
                        : arg == "--render"        ? &options->renderPath
                        : arg == "--render-window" ? &options->renderWindow
                        : arg == "--video-codec"   ? &options->videoCodec
                                                   : nullptr;
    if (text != nullptr) {
        if (!TakeValue(argc, argv, i, argv[*i], text, error))
            return -1;
        // An empty value would look the same as an option that was not given; with --render "",
        // Rendering() would stay false.
        if (text->empty()) {
            error = "option " + std::string(arg) + " needs a value that is not empty";
            return -1;
        }
        return 1;
    }
    if (arg == "--size") {
        std::string value;
        if (!TakeValue(argc, argv, i, "--size", &value, error))
            return -1;
        if (!ParseVideoSize(value, &options->renderWidth, &options->renderHeight)) {
            error = "bad value '" + value + "' for --size: expected WxH with even sides from " +
                    std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide) +
                    ", e.g. 1920x1080";
            return -1;
        }
        options->sizeGiven = true;
        return 1;
    }
    if (arg == "--fps") {
        std::string value;
        if (!TakeValue(argc, argv, i, "--fps", &value, error))
            return -1;
        // The number goes straight into options->fps before its range is tested, so after -1 the
        // field may hold a refused value such as 0 or 500.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), options->fps);
        if (ec != std::errc() || end != value.data() + value.size() || options->fps < 1 ||
            options->fps > 240) {
            error = "bad value '" + value + "' for --fps: expected frames a second from 1 to 240";
            return -1;
        }
        // Lets CheckMediaOptions() tell an explicit --fps 60 from the default of 60.
        options->fpsGiven = true;
        return 1;
    }
    return 0;
}

// The first conflict found is the one reported, so the order of the tests decides which message
// the user sees when several apply.
std::string CheckMediaOptions(const MediaOptions& options, size_t files, bool demo, bool pacingGiven) {
    if (options.capture) {
        if (files > 0)
            return "--capture shows what the sound server plays; leave out the files";
        if (demo)
            return "--capture and --demo cannot go together";
        if (options.Rendering())
            return "--render writes a video of files; it cannot film a capture";
        if (pacingGiven)
            return "--capture goes at the pace of what it captures; leave out --no-audio and --fast";
        if (!options.outputDevice.empty())
            return "--capture plays nothing back; leave out --output";
    }
    if (!options.outputDevice.empty()) {
        if (options.Rendering())
            return "--render plays no sound; leave out --output";
        if (pacingGiven)
            return "--no-audio and --fast play no sound; leave out --output";
    }
    if (!options.Rendering()) {
        if (!options.renderWindow.empty())
            return "--render-window needs --render OUT";
        if (options.fpsGiven)
            return "--fps needs --render OUT";
        if (!options.videoCodec.empty())
            return "--video-codec needs --render OUT";
        if (options.sizeGiven)
            return "--size needs --render OUT";
    } else if (pacingGiven) {
        return "--render goes as fast as the engine allows; leave out --no-audio and --fast";
    } else if (options.sizeGiven && !options.renderWindow.empty()) {
        // This also covers --render-window screen, since any window value that is not empty
        // counts.
        return "--size is the size of the engine's picture; a window (--render-window) is filmed as it is";
    }
    return "";
}
