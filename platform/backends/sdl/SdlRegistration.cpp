// Puts the sdl backend into the server's table when libplatform loads, so
// that the server prefers it wherever a display is present.

#include "platform/backends/sdl/SdlBackend.h"

namespace {

std::unique_ptr<Backend> CreateSdlBackend() {
    return std::make_unique<SdlBackend>();
}

const bool gRegistered = [] {
    register_server_backend({"sdl", &CreateSdlBackend, &SdlBackend::Available});
    return true;
}();

} // namespace
