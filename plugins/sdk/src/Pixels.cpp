#include "vxshell/Pixels.h"

#include <cstring>

#include "platform/interface/Screen.h"

namespace vxshell {
namespace {

struct Table {
    uint8 index[32768];
};

Table MakeTable() {
    Table table;
    const BScreen screen(B_MAIN_SCREEN_ID);
    for (uint32 c = 0; c < 32768; c++) {
        // The middle of each 5-5-5 step would do as well: the screen's own
        // look-up drops the low bits.
        const uint8 red = uint8((c >> 10) << 3), green = uint8(((c >> 5) & 0x1F) << 3),
                    blue = uint8((c & 0x1F) << 3);
        table.index[c] = screen.IndexForColor(red, green, blue, 255);
    }
    return table;
}

template <typename Out, typename Convert>
void ConvertPixels(const uint32* source, Out* out, size_t pixels, Convert convert) {
    for (size_t i = 0; i < pixels; i++)
        out[i] = convert(source[i]);
}

} // namespace

int32 BytesPerPixel(color_space space) {
    switch (space) {
    case B_CMAP8:
        return 1;
    case B_RGB15:
    case B_RGBA15:
    case B_RGB16:
        return 2;
    case B_RGB32:
        return 4;
    default:
        return 0;
    }
}

const uint8* PaletteTable() {
    static const Table table = MakeTable();
    return table.index;
}

bool ConvertFromRGB32(const uint32* source, void* bits, size_t pixels, color_space space,
                      const uint8* palette) {
    switch (space) {
    case B_CMAP8:
        if (!palette)
            return false;
        ConvertPixels(source, static_cast<uint8*>(bits), pixels,
                      [palette](uint32 p) { return PaletteIndexOf(palette, p); });
        return true;
    case B_RGB15:
    case B_RGBA15:
        ConvertPixels(source, static_cast<uint16*>(bits), pixels, RGB15Of);
        return true;
    case B_RGB16:
        ConvertPixels(source, static_cast<uint16*>(bits), pixels, RGB16Of);
        return true;
    case B_RGB32:
        if (source != bits)
            std::memcpy(bits, source, pixels * 4);
        return true;
    default:
        return false;
    }
}

} // namespace vxshell
