// The window server of this process: its configuration, start and stop.
//
// The server starts in-process on first use (the first BWindow, BScreen or
// automation call) with the configuration set by the program before that, or
// else from the environment. Its threads run only while windows exist: the
// server thread starts with the first window and ends, joined, with the last;
// each direct window's connection thread ends with its window. So once every
// window has quit (app_server_quit_all_windows() does that for an application
// that quits), no server thread is left.
//
// Environment (read when no configuration was set; malformed values are
// ignored): VX_SCREEN=WxHxD, VX_FULLSCREEN_MODE=WxH, VX_RETRACE=HZ|none,
// VX_BACKEND=headless|sdl|...
#pragma once

#include <optional>
#include <string>

#include "platform/server/ScreenOverlay.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

struct server_config {
    int32 width = 1024;
    int32 height = 768;
    color_space space = B_RGB32;
    // The screen size SetFullScreen switches to; 0 x 0 keeps the screen's size.
    int32 fullScreenWidth = 0;
    int32 fullScreenHeight = 0;
    // Retrace clock in Hz; 0 means none (WaitForRetrace fails at once).
    float retraceRate = 60;
    // Backend name; empty chooses: sdl where a display is present, else headless.
    std::string backend;
    // With a display smaller than width x height, the screen takes the
    // display's usable size instead (each side at most as configured).
    bool fitDisplay = false;
    // The display shows the screen as drawn, without damping flashes.
    bool allowFlashing = false;
};

// Parsers for the player's options and the environment; B_BAD_VALUE (outputs
// untouched) for malformed text.
// "WxHxD": D is 8 (B_CMAP8), 15 (B_RGB15), 16 (B_RGB16), 32 (B_RGB32), or a
// space's name: cmap8, rgb15, rgba15, rgb16, rgb32. Sizes 1 to 16384.
status_t parse_screen_mode(const char* text, int32* width, int32* height, color_space* space);
// "WxH".
status_t parse_mode_size(const char* text, int32* width, int32* height);
// "HZ" (a positive number) or "none" (0).
status_t parse_retrace_rate(const char* text, float* rate);

// The defaults overridden by the environment variables above.
server_config server_config_from_environment();

// [any thread] Sets the configuration used when the server starts. If it runs
// and no window exists, it is stopped and restarts with this one on next use;
// B_BUSY (nothing changes) while windows exist. B_BAD_VALUE for sizes out of
// range or an unsupported space.
status_t app_server_configure(const server_config& config);
// [any thread] The configuration in effect (or to be used at the next start).
server_config app_server_config();

// [any thread] Changes the screen's size and colour space while running:
// direct windows get B_DIRECT_MODIFY, the others B_SCREEN_CHANGED, everything
// is repainted. Starts the server if needed. B_BAD_VALUE as above.
status_t app_server_set_screen_mode(int32 width, int32 height, color_space space);

// [any thread, holding no window lock] Quits every window (each is locked and
// Quit), which leaves no server thread running. For applications that quit.
void app_server_quit_all_windows();

// [any thread] Stops the server and frees the screen; the next use starts it
// again. B_BUSY while windows exist.
status_t app_server_stop();

// [any thread] The title of the display's window for the screen ("Vortaxis"
// until set), kept for later starts too. Does not start the server.
void app_server_set_display_title(const std::string& title);

// [any thread] The name of the backend in use, or "" when not started.
std::string app_server_backend_name();
// [any thread] True when the backend shows the screen on a real display.
bool app_server_has_display();

// [any thread, holding no window lock] Shows `overlay` over the display until
// its hideAt, or removes it (nullopt); starts the server if needed. Only a
// display shows it: never the frame buffer, a window, a screenshot or a render.
void app_server_set_overlay(std::optional<ScreenOverlay> overlay);
