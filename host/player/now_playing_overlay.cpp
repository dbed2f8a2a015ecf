#include "host/player/now_playing_overlay.h"

#include <algorithm>
#include <cmath>

#include "host/player/fitted_text.h"
#include "platform/graphics/FontEngine.h"

namespace vxplay {

namespace {

constexpr int32 kMargin = 32;  // from the screen's edges
constexpr int32 kPadding = 16; // inside the box
constexpr uint32 kBoxAlpha = 0xB0;

std::string Fitted(const std::string& text, const FontSpec& font, float room) {
    return FittedText(text, room,
                      [&font](const std::string& line) { return string_width(line.c_str(), font); });
}

// White text over the box: coverage `c` of white over black at the box's
// alpha, as straight alpha.
uint32 Blend(uint32 under, uint8 coverage) {
    const uint32 alpha = under >> 24;
    const uint32 outAlpha = coverage + alpha * (255 - coverage) / 255;
    if (outAlpha == 0)
        return under;
    // Premultiplied white is the coverage; the box adds no colour.
    const uint32 premultiplied = (under & 0xFF) * alpha / 255 * (255 - coverage) / 255 + coverage;
    const uint32 value = std::min<uint32>(255, premultiplied * 255 / outAlpha);
    return outAlpha << 24 | value << 16 | value << 8 | value;
}

void Draw(ScreenOverlay& overlay, const std::string& text, const FontSpec& font, float x, float baseline) {
    for (const PlacedGlyph& glyph : layout_string(text.c_str(), font, x, baseline)) {
        const GlyphImage& image = *glyph.image;
        for (int32 row = 0; row < image.height; row++) {
            const int32 y = glyph.y + row;
            if (y < 0 || y >= overlay.height)
                continue;
            for (int32 column = 0; column < image.width; column++) {
                const int32 px = glyph.x + column;
                const uint8 coverage = image.coverage[size_t(row) * size_t(image.pitch) + size_t(column)];
                if (px < 0 || px >= overlay.width || coverage == 0)
                    continue;
                uint32& pixel = overlay.argb[size_t(y) * size_t(overlay.width) + size_t(px)];
                pixel = Blend(pixel, coverage);
            }
        }
    }
}

} // namespace

ScreenOverlay NowPlayingOverlay(const std::string& name, const std::string& place, int32 screenWidth,
                                int32 screenHeight, bigtime_t hideAt) {
    FontSpec title = bold_font_spec();
    title.size = 28;
    FontSpec detail = plain_font_spec();
    detail.size = 20;
    const FontMetrics titleMetrics = font_metrics(title);
    const FontMetrics detailMetrics = font_metrics(detail);

    ScreenOverlay overlay;
    overlay.hideAt = hideAt;
    const float room = float(screenWidth - 2 * kMargin - 2 * kPadding);
    if (room <= 0)
        return overlay;
    const std::string first = Fitted(name.empty() ? "-" : name, title, room);
    const std::string second = Fitted(place, detail, room);
    const float textWidth =
        std::max(string_width(first.c_str(), title), string_width(second.c_str(), detail));
    const float firstLine = std::ceil(titleMetrics.ascent + titleMetrics.descent);
    const float secondLine = std::ceil(detailMetrics.ascent + detailMetrics.descent);
    const int32 width = int32(std::ceil(textWidth)) + 2 * kPadding;
    const int32 height = int32(firstLine + secondLine) + kPadding * 2 + kPadding / 2;
    if (height > screenHeight - 2 * kMargin)
        return overlay;
    overlay.width = width;
    overlay.height = height;
    overlay.argb.assign(size_t(width) * size_t(height), kBoxAlpha << 24);
    overlay.where = BPoint(float(kMargin), float(screenHeight - kMargin - height));
    Draw(overlay, first, title, float(kPadding), float(kPadding) + std::ceil(titleMetrics.ascent));
    Draw(overlay, second, detail, float(kPadding),
         float(kPadding) + firstLine + float(kPadding / 2) + std::ceil(detailMetrics.ascent));
    return overlay;
}

} // namespace vxplay
