// PNG files of surfaces, for screenshots and icons. [any thread]; each call
// blocks on its file's I/O and nothing else.
#pragma once

#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/support/SupportDefs.h"

// Writes an 8-bit RGB PNG of the whole surface (each pixel converted from its
// space). B_BAD_VALUE for a null path or an invalid surface, B_IO_ERROR when
// the file cannot be written (a partly written file is removed).
status_t write_png(const char* path, const Surface& source);

// Writes `width` x `height` R, G, B triples (rows packed, 3 * width bytes each).
status_t write_png_rgb24(const char* path, const uint8* rgb, int32 width, int32 height);

// Reads any PNG back as packed R, G, B triples (alpha dropped, palettes and
// grey expanded, 16 bits cut to 8). B_ENTRY_NOT_FOUND when it cannot be
// opened, B_BAD_DATA when it is not a readable PNG; the outputs change only on B_OK.
status_t read_png_rgb24(const char* path, std::vector<uint8>* rgb, int32* width, int32* height);
