// Short labels and numbers in a 5 x 7 pixel font, scaled by whole pixels, for
// visuals that show a reading ("-23.0", "120 BPM"). Pure functions; they write
// only inside the region they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace visuals {

constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 7;
// Columns a character takes, its gap included, at scale 1.
constexpr int32_t kGlyphAdvance = kGlyphWidth + 1;

// The width `text` takes at `scale` (no trailing gap).
constexpr int32_t TextWidth(std::string_view text, int32_t scale) {
    return text.empty() ? 0 : (int32_t(text.size()) * kGlyphAdvance - 1) * scale;
}

// Draws `text` with its top-left corner at (x, y) in `color` (0x00RRGGBB);
// pixels outside the width x height region are skipped. Digits, space, the
// capital letters and ". - + : %" have glyphs; any other character draws as
// a space.
void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
              int32_t scale, uint32_t color);

// The rows of glyph `c` (bit 4 the leftmost column), or null for one without.
const uint8_t* GlyphRows(char c);

} // namespace visuals
