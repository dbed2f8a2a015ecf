// Buffers with guard bytes on both sides, pictures read back as 32-bit values
// whatever their pixel size, and a palette stand-in that records its calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/shell/pixel_format.h"

namespace render_test {

using shell::CellSize;

// The colour spaces the engine can hand a cell over in, and those it never
// draws in.
inline const color_space kDrawnSpaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};
inline const color_space kRefusedSpaces[] = {B_RGB24, B_GRAY8, B_NO_COLOR_SPACE, B_RGBA32,
                                             color_space(0x1234)};

inline const char* SpaceName(color_space space) {
    switch (space) {
    case B_CMAP8:
        return "B_CMAP8";
    case B_RGB15:
        return "B_RGB15";
    case B_RGBA15:
        return "B_RGBA15";
    case B_RGB16:
        return "B_RGB16";
    case B_RGB32:
        return "B_RGB32";
    case B_RGB24:
        return "B_RGB24";
    case B_GRAY8:
        return "B_GRAY8";
    default:
        return "other";
    }
}

// Pixel size as the renderers store it (B_RGB24 and B_GRAY8 included, so
// that a refused space still gets a buffer of its real size).
inline size_t PixelBytes(color_space space) {
    const int32 bytes = bytes_per_pixel(space);
    return bytes > 0 ? size_t(bytes) : 4;
}

// `bytes` bytes of picture, all set to `fill`, between two guards of a
// different pattern. The picture starts 16-byte aligned (the allocation is, and
// the guard is a multiple of 16), as the engine's does.
class GuardedBuffer {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8 kGuardByte = 0xA5;

    explicit GuardedBuffer(size_t bytes, uint8 fill = 0x5A)
        : fBytes(bytes), fStorage(bytes + 2 * kGuard, kGuardByte) {
        std::memset(Bits(), fill, bytes);
    }

    uint8* Bits() { return fStorage.data() + kGuard; }
    const uint8* Bits() const { return fStorage.data() + kGuard; }
    size_t Size() const { return fBytes; }

    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; i++) {
            if (fStorage[i] != kGuardByte || fStorage[kGuard + fBytes + i] != kGuardByte)
                return false;
        }
        return true;
    }
    bool AllBytesAre(uint8 value) const {
        for (size_t i = 0; i < fBytes; i++) {
            if (Bits()[i] != value)
                return false;
        }
        return true;
    }

    // Pixel `index` of a picture with `pixelBytes` bytes per pixel.
    uint32 PixelAt(size_t index, size_t pixelBytes) const {
        const uint8* p = Bits() + index * pixelBytes;
        switch (pixelBytes) {
        case 1:
            return p[0];
        case 2: {
            uint16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            uint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }
    std::vector<uint32> Pixels(size_t pixelBytes) const {
        std::vector<uint32> out(fBytes / pixelBytes);
        for (size_t i = 0; i < out.size(); i++)
            out[i] = PixelAt(i, pixelBytes);
        return out;
    }

private:
    size_t fBytes;
    std::vector<uint8> fStorage;
};

// Empty when the two pictures match; otherwise where they first differ and
// how many pixels do.
inline std::string DescribeDifference(const std::vector<uint32>& expected, const std::vector<uint32>& actual,
                                      int32 width) {
    if (expected.size() != actual.size())
        return "sizes differ";
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        if (expected[i] != actual[i] && differing++ == 0)
            first = i;
    }
    if (differing == 0)
        return "";
    std::ostringstream text;
    text << differing << " pixels differ, first at column " << first % size_t(width) << " row "
         << first / size_t(width) << ": expected 0x" << std::hex << expected[first] << ", got 0x"
         << actual[first];
    return text.str();
}

// A stand-in for the main screen's palette: a made-up index per colour (never
// 0, so that a dot differs from the cleared background), counting its calls.
struct FakePalette {
    static inline int calls = 0;
    static inline rgb_color last{};
    static uint8 Index(uint8 red, uint8 green, uint8 blue) {
        calls++;
        last = make_color(red, green, blue);
        return Expected(red, green, blue);
    }
    static uint8 Expected(uint8 red, uint8 green, uint8 blue) {
        return uint8(1 + (red * 3 + green * 5 + blue * 7) % 255);
    }
    static void Reset() {
        calls = 0;
        last = {};
    }
};

} // namespace render_test
