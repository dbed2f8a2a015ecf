// The loader maps an image's segments straight from its file and fills the
// rest of their last pages itself; a segment that says it reaches past the
// end of a truncated file makes that fill fault (SIGBUS) inside dlopen, which
// no caller can catch. So an image is read first and refused unless it is a
// shared object for this machine whose every segment lies within the file.
#pragma once

#include "platform/support/SupportDefs.h"

// [any thread] B_OK when the file at `path` is a whole shared object for this
// machine; B_NOT_AN_EXECUTABLE otherwise (also when it cannot be read). Reads
// the headers only; never blocks on a pipe or device (they are refused).
status_t check_elf_image(const char* path);
