// bivane's names, texts and own entries, as the shell's records take them
// (the shell compiles its records with this header as VX_IMAGE_PROFILE).
#pragma once

#include "interface/plugin_interface.h"
#include "plugins/bivane/VivodaDididWindow.h"

extern "C" {
// Only `data` is used: the entry passes it to the shell's instantiate_window with this plug-in's
// window class. `info` is not filled in here.
visual_ops* getvivodadididplugin(void** data, const char* name, const char* path, uint32 flags,
                                 plugin_info* info);
// Works from `data` alone and ignores `ops`.
void destroyvivodadididplugin(visual_ops* ops, void* data);
// Draws from `frame`; `samples` and `reserved` are ignored.
int32 VivodaDidid_filter(void* data, const short* samples, const short* frame, int32 count, void* reserved);
int32 VivodaDidid_direct(void* data, void* bits, const short* samples, const short* frame, int32 count,
                         void* reserved);
}

namespace image_profile {
// flarion's header defines the same names in the same namespace with other values, so a source
// file can include only one of the two, and they must not be linked into one image.
inline constexpr char kId[] = "fft-vivodadidid";
inline constexpr char kName[] = "Bivane";
inline constexpr char kAboutText[] = "Bivane two-channel scope by the Vortaxis authors\n"
                                     "Contact: vortaxis@example.org\n";
// Typed constants make the compiler check each entry against the interface's function type, so a
// changed signature fails to build here.
inline constexpr vx_instantiate_func kInstantiate = getvivodadididplugin;
inline constexpr vx_destroy_func kDestroy = destroyvivodadididplugin;
inline constexpr vx_window_filter_func kWindowFilter = VivodaDidid_filter;
inline constexpr vx_direct_func kDirect = VivodaDidid_direct;

inline constexpr char kAboutTitle[] = "About VivodaDidid FFT";
inline constexpr char kAboutBody[] = "VivodaDidid plugin for FFT Plugin.\n"
                                     "Contact: vortaxis@example.org\n";
inline constexpr char kMainTitle[] = "About Bivane";
inline constexpr char kMainBody[] = "Plugin for SoundPlay.\n"
                                    "By the Vortaxis authors, adapted from the VivodaDidid scope source.\n";
} // namespace image_profile
