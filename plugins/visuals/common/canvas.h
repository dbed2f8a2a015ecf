// Drawing helpers the visuals share: 32-bit pixels 0x00RRGGBB in packed rows.
// Pure functions; they write only inside the region they are given.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A function marked so is compiled for AVX2 and for the baseline, and the
// loader picks one for the processor. The sanitizers' and Clang's builds keep
// one version (their run-time starts after the loader's choice).
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) &&                \
    !defined(__clang__)
#define VISUALS_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VISUALS_VECTOR_CLONES
#endif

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

// The brighter of two pixels, component by component.
inline uint32_t MaxPixel(uint32_t a, uint32_t b) {
    return std::max(a & 0xFF0000, b & 0xFF0000) | std::max(a & 0xFF00, b & 0xFF00) |
           std::max(a & 0xFF, b & 0xFF);
}

// `amount` 0..256 of a colour, as a per-component increment for AddScaled.
struct Increment {
    uint32_t red, green, blue;
};
inline Increment IncrementOf(uint32_t color, uint32_t amount) {
    return {((color >> 16) & 0xFF) * amount >> 8, ((color >> 8) & 0xFF) * amount >> 8,
            (color & 0xFF) * amount >> 8};
}
// Adds the increment to the pixel, each component saturating at 255.
inline void AddIncrement(uint32_t& pixel, const Increment& add) {
    const uint32_t red = std::min<uint32_t>(255, ((pixel >> 16) & 0xFF) + add.red);
    const uint32_t green = std::min<uint32_t>(255, ((pixel >> 8) & 0xFF) + add.green);
    const uint32_t blue = std::min<uint32_t>(255, (pixel & 0xFF) + add.blue);
    pixel = (red << 16) | (green << 8) | blue;
}

// Adds `add` to the pixel byte by byte, each byte saturating at 255: one
// vector instruction where there is one. A colour's byte over 255 no other
// byte, so this is AddIncrement of the increment packed as a pixel, and
// AddPixel at full coverage.
inline void AddSaturated(uint32_t& pixel, uint32_t add) {
#if defined(__SSE2__)
    pixel = uint32_t(
        _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int32_t(pixel)), _mm_cvtsi32_si128(int32_t(add)))));
#else
    uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum |= std::min<uint32_t>(255, ((pixel >> shift) & 0xFF) + ((add >> shift) & 0xFF)) << shift;
    pixel = sum;
#endif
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
    if (first > last)
        return;
    uint32_t* column = pixels + size_t(x);
    const size_t stride = size_t(width);
    // The ends at their coverage; every row between them lies inside the
    // span whole (coverage 1), so it takes the colour itself.
    auto end = [&](int32_t row) {
        const float coverage = std::min(high, float(row + 1)) - std::max(low, float(row));
        if (coverage <= 0)
            return;
        uint32_t& pixel = column[size_t(row) * stride];
        pixel = MaxPixel(pixel, coverage >= 1.0f ? color : Scaled(color, coverage));
    };
    end(first);
    for (int32_t row = first + 1; row < last; row++) {
        uint32_t& pixel = column[size_t(row) * stride];
        pixel = MaxPixel(pixel, color);
    }
    if (last > first)
        end(last);
}

} // namespace visuals
