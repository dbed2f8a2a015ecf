// The dynamic loader trusts the file it maps: an image whose relocations or
// dynamic section are corrupted can crash it inside dlopen, where no caller
// can catch the fault, and the engine scans "FFT Plugins" by itself, on files
// the user never chose. So each image is first loaded in a short-lived child
// process; only one that loads there is loaded here. (Hosts of audio plug-ins
// scan in a separate process for the same reason.)
#pragma once

#include "platform/support/SupportDefs.h"

// [any thread] B_OK when a child process could load the image at `path` with
// every symbol bound and unload it again; B_NOT_AN_EXECUTABLE when it could
// not, crashed or took longer than 10 s. The child runs the image's
// constructors and destructors and nothing else.
status_t probe_image_load(const char* path);
