// Drawing helpers the visuals share: 32-bit pixels 0x00RRGGBB in packed rows.
// Pure functions; they write only inside the region they are given.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace visuals {

// Full scale of a 16-bit sample.
constexpr float kFullScale = 32768.0f;

// A colour as float components 0..255, for blending.
struct Rgb {
    float red = 0, green = 0, blue = 0;
};

constexpr Rgb RgbOf(uint32_t pixel) {
    return {float((pixel >> 16) & 0xFF), float((pixel >> 8) & 0xFF), float(pixel & 0xFF)};
}

inline uint32_t PixelOf(Rgb c) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
}

// The user's colour 0xRRGGBBAA as a pixel (its alpha byte unused).
constexpr uint32_t PixelOfRgba(uint32_t rgba) {
    return rgba >> 8;
}

// `color` at `coverage` 0..1 over black, as an anti-aliased edge needs it.
inline uint32_t Scaled(uint32_t color, float coverage) {
    const float c = std::clamp(coverage, 0.0f, 1.0f);
    const Rgb rgb = RgbOf(color);
    return PixelOf({rgb.red * c, rgb.green * c, rgb.blue * c});
}

// Adds `color` at `coverage` to the pixel, each component saturating.
inline void AddPixel(uint32_t& pixel, uint32_t color, float coverage) {
    const Rgb a = RgbOf(pixel), b = RgbOf(color);
    const float c = std::clamp(coverage, 0.0f, 1.0f);
    pixel = PixelOf({a.red + b.red * c, a.green + b.green * c, a.blue + b.blue * c});
}

// Every pixel of the region to `value`.
inline void Fill(uint32_t* pixels, size_t count, uint32_t value) {
    std::fill(pixels, pixels + count, value);
}

// One column of a connected line: the part of the line that crosses column x
// runs from height `from` to `to` (any order; row r spans [r, r + 1], so r + 0.5
// is its centre). The line is one pixel thick, so each row's coverage is how
// much of it the span [min - 0.5, max + 0.5] overlaps, which anti-aliases
// both ends. Rows
// outside [top, bottom] are left alone. `color` is drawn at that coverage over
// what is there (the brighter wins per component).
inline void DrawColumnSpan(uint32_t* pixels, int32_t width, int32_t x, int32_t top, int32_t bottom,
                           float from, float to, uint32_t color) {
    const float low = std::min(from, to) - 0.5f;
    const float high = std::max(from, to) + 0.5f;
    const int32_t first = std::max<int32_t>(top, int32_t(std::floor(low)));
    const int32_t last = std::min<int32_t>(bottom, int32_t(std::ceil(high)) - 1);
    for (int32_t row = first; row <= last; row++) {
        const float coverage = std::min(high, float(row + 1)) - std::max(low, float(row));
        if (coverage <= 0)
            continue;
        uint32_t& pixel = pixels[size_t(row) * size_t(width) + size_t(x)];
        const uint32_t drawn = Scaled(color, coverage);
        pixel = std::max(pixel & 0xFF0000, drawn & 0xFF0000) | std::max(pixel & 0xFF00, drawn & 0xFF00) |
                std::max(pixel & 0xFF, drawn & 0xFF);
    }
}

} // namespace visuals
