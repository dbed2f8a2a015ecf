// Add-on images: shared objects loaded at run time.
#pragma once

#include "platform/support/SupportDefs.h"

typedef int32 image_id;

enum {
    B_SYMBOL_TYPE_DATA = 0x1,
    B_SYMBOL_TYPE_TEXT = 0x2,
    B_SYMBOL_TYPE_ANY = 0x5,
};

// [any thread] Loads the image at `path` (a regular file: anything else is
// refused unopened) with its symbols kept local; a small
// positive id, or a negative error code.
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
// B_OK and the symbol's address in *location, or an error.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
