// How the off-screen picture is shared by the cells of a split. The picture is
// a byte buffer holding n x n packed cell pictures one after the other, cell k
// from byte k x cellBytes on; the output puts cell k in grid row k / n and
// column k % n of the window.
//
// A W x H picture split in mode m has n = 2^m cells per side of (W >> m) x
// (H >> m) whole pixels. When W and H are multiples of n, a cell is exactly the
// picture's byte size / (n x n). Otherwise (a 1366 x 768 screen in mode 3) the
// cells are rounded down to whole pixels, the picture's last bytes are unused,
// and the window's last columns and rows are not written; nothing is read or
// written past the picture.
#pragma once

#include "interface/plugin_interface.h"
#include "platform/support/SupportDefs.h"

struct CellLayout {
    int32 perSide; // n
    int32 shift;   // m: pixel sizes are divided by 2^m
    int32 width;   // cell size in pixels
    int32 height;
    int32 bytesPerPixel;
    int32 rowBytes;  // width x bytesPerPixel
    int32 cellBytes; // rowBytes x height
};

// True for the modes 0 to 3.
constexpr bool is_split_mode(mini_screen mode) {
    return mode >= 0 && mode <= 3;
}

// [any thread] The layout of a width x height picture in `mode`; a mode other
// than 0 to 3 lays the picture out as one cell.
constexpr CellLayout cell_layout(int32 width, int32 height, int32 bytesPerPixel, mini_screen mode) {
    const int32 shift = is_split_mode(mode) ? mode : 0;
    CellLayout layout{};
    layout.perSide = 1 << shift;
    layout.shift = shift;
    layout.width = width > 0 ? width >> shift : 0;
    layout.height = height > 0 ? height >> shift : 0;
    layout.bytesPerPixel = bytesPerPixel;
    layout.rowBytes = layout.width * bytesPerPixel;
    layout.cellBytes = layout.rowBytes * layout.height;
    return layout;
}
