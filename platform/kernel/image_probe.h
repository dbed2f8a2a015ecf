// The dynamic loader trusts the file it maps: an image whose relocations or
// dynamic section are corrupted can crash it inside dlopen, where no caller
// can catch the fault, and the engine scans "FFT Plugins" by itself, on files
// the user never chose. So each image is first loaded in a short-lived child
// process; only one that loads there is loaded here. (Hosts of audio plug-ins
// scan in a separate process for the same reason.)
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

// How long the child may take to load and unload an image before the parent
// kills it.
constexpr int kImageProbeSeconds = 10;

// [any thread; blocks up to `seconds`] B_OK when a child process
// could load the image at `path` with every symbol bound and unload it again;
// B_NOT_AN_EXECUTABLE when it could not, crashed, called exit() or took
// longer than `seconds` (the parent then kills it with SIGKILL,
// whatever the image does with its signals). The child runs the image's
// constructors and destructors and nothing else: it never runs the parent's
// exit handlers. When refused, `reason` (if given) says why in a few words:
// the loader's own message, "its constructors call exit()", ...
// `seconds` is for tests, which would not wait that long.
status_t probe_image_load(const char* path, std::string* reason = nullptr, int seconds = kImageProbeSeconds);

// [calling thread] Why the last load_add_on() of this thread refused its
// image, in a few words ("" when it did not).
const char* image_load_refusal();
