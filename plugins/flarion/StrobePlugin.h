// flarion's names, texts and own entries, as the shell's records take them
// (the shell compiles its records with this header as VX_IMAGE_PROFILE).
#pragma once

#include "interface/plugin_interface.h"
#include "plugins/flarion/StrobeWindow.h"

extern "C" {
// Passes `data` to the shell's instantiate_window for a StrobeWindow; the name, path, flags and
// `info` are ignored, so `info` is left as it came.
visual_ops* getstrobeplugin(void** data, const char* name, const char* path, uint32 flags, plugin_info* info);
// Takes what it destroys from `data`; `ops` is not looked at.
void destroystrobeplugin(visual_ops* ops, void* data);
int32 Strobe_filter(void* data, const short* samples, const short* frame, int32 count, void* reserved);
// Passes `bits`, `frame` and `count` on to the shell's direct_window; `samples` and `reserved` go
// unused.
int32 Strobe_direct(void* data, void* bits, const short* samples, const short* frame, int32 count,
                    void* reserved);
}

namespace image_profile {
// The shell's records find these constants by name, so each must keep its name and stay defined
// even when its text changes.
inline constexpr char kId[] = "fft-flarion";
inline constexpr char kName[] = "Flarion";
inline constexpr char kAboutText[] = "Flarion strobe by the Vortaxis authors\n"
                                     "Contact: vortaxis@example.org\n";
// The four constants bind the entries declared above to the interface's function types, and a
// mismatch in parameters or result stops the build.
inline constexpr vx_instantiate_func kInstantiate = getstrobeplugin;
inline constexpr vx_destroy_func kDestroy = destroystrobeplugin;
inline constexpr vx_window_filter_func kWindowFilter = Strobe_filter;
inline constexpr vx_direct_func kDirect = Strobe_direct;

inline constexpr char kAboutTitle[] = "About Flarion FFT";
inline constexpr char kAboutBody[] = "Flarion plugin for FFT Plugin.\n"
                                     "Contact: vortaxis@example.org\n";
inline constexpr char kMainTitle[] = "About Flarion";
inline constexpr char kMainBody[] = "Flarion plugin for SoundPlay.\n"
                                    "By the Vortaxis authors.\n";
} // namespace image_profile
