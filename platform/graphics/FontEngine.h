// Text through FreeType, faces found with fontconfig. Sizes are in points at
// 72 dpi, so a point is a pixel, as on the original screen.
//
// Every function is [any thread]: one process-wide mutex guards FreeType and
// the caches, so a call may block while another thread lays out or measures
// text; none blocks on anything else. Faces and glyphs stay cached for the
// life of the process (the glyph cache is bounded and starts over when full).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// Which face and size. `family` and `style` are fontconfig's names ("DejaVu
// Sans" with "Book", "Bold", "Oblique", "Bold Oblique"; "DejaVu Sans Mono" with
// "Book", "Bold"). A family that is not installed falls back to a sans face.
struct FontSpec {
    std::string family = "DejaVu Sans";
    std::string style = "Book";
    float size = 12;
    bool operator==(const FontSpec&) const = default;
};

// Distances in pixels: ascent above the baseline, descent below it (positive),
// leading the extra space between lines.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float leading = 0;
};

// The faces the interface kit's standard fonts use.
FontSpec plain_font_spec(); // DejaVu Sans Book 12
FontSpec bold_font_spec();  // DejaVu Sans Bold 12
FontSpec fixed_font_spec(); // DejaVu Sans Mono Book 12

FontMetrics font_metrics(const FontSpec& font);

// The advance of the whole string in pixels (kerning included where the face
// has it); 0 for null or empty text. Invalid UTF-8 bytes count as U+FFFD.
float string_width(const char* utf8, const FontSpec& font);

// One glyph's anti-aliased coverage: `width` x `height` bytes, 0 = untouched,
// 255 = fully covered, rows `pitch` bytes apart. Immutable once made.
struct GlyphImage {
    int32 width = 0;
    int32 height = 0;
    int32 pitch = 0;
    int32 bearingX = 0; // from the pen position to the image's left edge
    int32 bearingY = 0; // from the baseline up to the image's top row
    std::vector<uint8> coverage;
};

// A glyph placed on the page: its image's top-left pixel is at (x, y).
struct PlacedGlyph {
    std::shared_ptr<const GlyphImage> image;
    int32 x = 0;
    int32 y = 0;
};

// Lays out `utf8` with the pen starting at (`penX`, `baselineY`) and returns
// the glyphs that have pixels. The images are shared with the cache and stay
// valid as long as the caller holds them, with no lock held. Positions are
// rounded to whole pixels; NaN or huge positions give no glyphs.
std::vector<PlacedGlyph> layout_string(const char* utf8, const FontSpec& font, float penX, float baselineY);

// The file the engine uses for `font` (empty when no face could be loaded);
// for tests and diagnostics.
std::string font_file_for(const FontSpec& font);
