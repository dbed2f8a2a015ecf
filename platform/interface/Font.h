// Fonts as views and controls name them. A BFont is a small value: family,
// style and size; measuring goes to the font engine.
#pragma once

#include "platform/graphics/FontEngine.h"
#include "platform/support/SupportDefs.h"

struct font_height {
    float ascent;
    float descent;
    float leading;
};

// A value type, copied freely. Setters are for the owner's thread; the const
// calls are [any thread] and may wait for the font engine's mutex.
class BFont {
public:
    // A copy of be_plain_font.
    BFont();
    BFont(const BFont& font) = default;
    explicit BFont(const BFont* font);
    explicit BFont(const FontSpec& spec);
    BFont& operator=(const BFont& font) = default;
    bool operator==(const BFont& font) const { return fSpec == font.fSpec; }

    // Points (pixels); values below 1 or not a number become 1, above 1000 become 1000.
    void SetSize(float size);
    float Size() const { return fSpec.size; }

    // B_BAD_VALUE for null or empty names (nothing changes). A family that is
    // not installed is kept and drawn with the fallback face.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    void GetFamilyAndStyle(std::string* family, std::string* style) const;

    float StringWidth(const char* utf8) const;
    void GetHeight(font_height* height) const;

    const FontSpec& Spec() const { return fSpec; }

private:
    FontSpec fSpec;
};

// The standard fonts: DejaVu Sans 12 pt, DejaVu Sans Bold 12 pt and DejaVu Sans
// Mono 12 pt. They exist from the library's start and are never deleted.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
