// Puts the sdl backend into the server's table when libplatform loads, so
// that the server prefers it wherever a display is present.

#include "platform/backends/sdl/SdlBackend.h"
#include "platform/backends/sdl/SdlNativeBackend.h"

namespace {

std::unique_ptr<Backend> CreateDesktopBackend() {
    return std::make_unique<SdlBackend>();
}

std::unique_ptr<Backend> CreateNativeBackend() {
    return std::make_unique<SdlNativeBackend>();
}

// "sdl": each window a window of the desktop (chosen wherever a display is
// present); "sdl-desktop": the whole screen in one window.
const bool gRegistered = [] {
    register_server_backend({"sdl-desktop", &CreateDesktopBackend, &SdlBackend::Available});
    register_server_backend({"sdl", &CreateNativeBackend, &SdlBackend::Available});
    return true;
}();

} // namespace
