#include "host/audio/quiet_sound_libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vxplay {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The handler is set through the library SDL is about to load, so nothing
// links ALSA for it.
void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr)
        return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
    // Kept loaded: the handler must outlive SDL's use of the library.
}

} // namespace

void QuietSoundLibraries() {
    QuietAlsa();
    // Level 0 is "nothing"; read once, when SDL's PipeWire driver starts the
    // library. A value the user set is kept.
    setenv("PIPEWIRE_DEBUG", "0", 0);
}

} // namespace vxplay
