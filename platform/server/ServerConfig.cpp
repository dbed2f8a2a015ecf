// The server's configuration: parsing the player's options and the
// environment, and the program-facing calls of AppServer.h.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/server/WindowServer.h"

namespace {

constexpr int32 kMaxScreenSide = 16384;

// A decimal number in 1 .. kMaxScreenSide ending at `*end`.
bool parse_side(const char* text, char** end, int32* value) {
    if (!text || *text < '0' || *text > '9')
        return false;
    errno = 0;
    long long parsed = std::strtoll(text, end, 10);
    if (errno != 0 || parsed < 1 || parsed > kMaxScreenSide)
        return false;
    *value = int32(parsed);
    return true;
}

bool parse_depth(const char* text, color_space* space) {
    struct Depth {
        const char* name;
        color_space space;
    };
    static const Depth depths[] = {{"8", B_CMAP8},       {"15", B_RGB15},    {"16", B_RGB16},
                                   {"32", B_RGB32},      {"cmap8", B_CMAP8}, {"rgb15", B_RGB15},
                                   {"rgba15", B_RGBA15}, {"rgb16", B_RGB16}, {"rgb32", B_RGB32}};
    for (const Depth& depth : depths) {
        if (strcasecmp(text, depth.name) == 0) {
            *space = depth.space;
            return true;
        }
    }
    return false;
}

} // namespace

status_t parse_mode_size(const char* text, int32* width, int32* height) {
    char* end = nullptr;
    int32 w, h;
    if (!parse_side(text, &end, &w) || (*end != 'x' && *end != 'X'))
        return B_BAD_VALUE;
    if (!parse_side(end + 1, &end, &h) || *end != '\0')
        return B_BAD_VALUE;
    *width = w;
    *height = h;
    return B_OK;
}

status_t parse_screen_mode(const char* text, int32* width, int32* height, color_space* space) {
    char* end = nullptr;
    int32 w, h;
    color_space s;
    if (!parse_side(text, &end, &w) || (*end != 'x' && *end != 'X'))
        return B_BAD_VALUE;
    if (!parse_side(end + 1, &end, &h) || (*end != 'x' && *end != 'X'))
        return B_BAD_VALUE;
    if (!parse_depth(end + 1, &s))
        return B_BAD_VALUE;
    *width = w;
    *height = h;
    *space = s;
    return B_OK;
}

status_t parse_retrace_rate(const char* text, float* rate) {
    if (!text)
        return B_BAD_VALUE;
    if (strcasecmp(text, "none") == 0) {
        *rate = 0;
        return B_OK;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0 || value > 1000)
        return B_BAD_VALUE;
    *rate = float(value);
    return B_OK;
}

server_config server_config_from_environment() {
    server_config config;
    if (const char* screen = getenv("VX_SCREEN"))
        parse_screen_mode(screen, &config.width, &config.height, &config.space);
    if (const char* mode = getenv("VX_FULLSCREEN_MODE"))
        parse_mode_size(mode, &config.fullScreenWidth, &config.fullScreenHeight);
    if (const char* retrace = getenv("VX_RETRACE"))
        parse_retrace_rate(retrace, &config.retraceRate);
    if (const char* backend = getenv("VX_BACKEND"))
        config.backend = backend;
    return config;
}

status_t app_server_configure(const server_config& config) {
    return WindowServer::Configure(config);
}

server_config app_server_config() {
    return WindowServer::Config();
}

status_t app_server_set_screen_mode(int32 width, int32 height, color_space space) {
    return WindowServer::Get().SetScreenMode(width, height, space);
}

void app_server_quit_all_windows() {
    if (WindowServer* server = WindowServer::IfStarted())
        server->QuitAllWindows();
}

status_t app_server_stop() {
    return WindowServer::Stop();
}

std::string app_server_backend_name() {
    WindowServer* server = WindowServer::IfStarted();
    return server ? server->BackendName() : std::string();
}

void app_server_set_display_title(const std::string& title) {
    WindowServer::SetDisplayTitle(title);
}

bool app_server_has_display() {
    WindowServer* server = WindowServer::IfStarted();
    return server && server->HasDisplay();
}

void app_server_set_overlay(std::optional<ScreenOverlay> overlay) {
    WindowServer::Get().SetOverlay(std::move(overlay));
}
