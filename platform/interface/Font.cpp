/*
 * Holds the three standard fonts and implements BFont, a wrapper around a FontSpec that it hands
 * to the font engine for measuring. Sizes are clamped in SetSize, which the FontSpec constructor
 * also goes through.
 */
#include "platform/interface/Font.h"

#include <cmath>

namespace {

// Built when the library loads, ahead of the library's other static objects
// (which may copy them), and before any program code can ask for them.
__attribute__((init_priority(101))) const BFont kPlainFont(plain_font_spec());
__attribute__((init_priority(101))) const BFont kBoldFont(bold_font_spec());
__attribute__((init_priority(101))) const BFont kFixedFont(fixed_font_spec());

} // namespace

// These addresses are constants, so the pointers are set even before the fonts themselves are
// constructed.
const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;
const BFont* be_fixed_font = &kFixedFont;

// Asks for the spec instead of copying kPlainFont, so it does not depend on that object being
// constructed yet.
BFont::BFont() : fSpec(plain_font_spec()) {}

BFont::BFont(const BFont* font) : fSpec(font != nullptr ? font->fSpec : plain_font_spec()) {}

BFont::BFont(const FontSpec& spec) : fSpec(spec) {
    SetSize(spec.size);
}

void BFont::SetSize(float size) {
    // Written as a negation so that NaN, for which the comparison is false, also becomes 1.
    if (!(size >= 1))
        size = 1;
    fSpec.size = std::min(size, 1000.0f);
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style) {
    // Both names are checked before either is stored, so a refused call leaves no mixed pair.
    if (family == nullptr || *family == 0 || style == nullptr || *style == 0)
        return B_BAD_VALUE;
    fSpec.family = family;
    fSpec.style = style;
    return B_OK;
}

void BFont::GetFamilyAndStyle(std::string* family, std::string* style) const {
    if (family != nullptr)
        *family = fSpec.family;
    if (style != nullptr)
        *style = fSpec.style;
}

float BFont::StringWidth(const char* utf8) const {
    return string_width(utf8, fSpec);
}

void BFont::GetHeight(font_height* height) const {
    if (height == nullptr)
        return;
    FontMetrics metrics = font_metrics(fSpec);
    *height = font_height{metrics.ascent, metrics.descent, metrics.leading};
}
