/*
 * Draws text by having layout_string() place the glyph images, then blending them one after
 * another into the target through the clip list. The glyph list shares ownership of the images, so
 * they stay valid while BlendGlyph() reads them.
 */
#include <algorithm>

#include "platform/graphics/Painter.h"
#include "platform/graphics/PainterGeometry.h"

void Painter::DrawString(const char* utf8, BPoint baseline, const FontSpec& font, rgb_color high, rgb_color) {
    if (fClip.empty() || utf8 == nullptr || *utf8 == 0 || high.alpha == 0)
        return;
    // The origin is added before layout, where huge or NaN positions are dropped.
    std::vector<PlacedGlyph> glyphs =
        layout_string(utf8, font, baseline.x + float(fOriginX), baseline.y + float(fOriginY));
    for (const PlacedGlyph& glyph : glyphs)
        BlendGlyph(*glyph.image, glyph.x, glyph.y, high);
}

void Painter::BlendGlyph(const GlyphImage& glyph, int32 left, int32 top, rgb_color high) {
    // The edges are 64-bit so that adding the size cannot overflow; a glyph without pixels gives
    // an inverted box that meets no clip.
    const PixelBox box{left, top, int64(left) + glyph.width - 1, int64(top) + glyph.height - 1};
    const uint32 solid = pack_pixel(fTarget.space, high);
    for (const clipping_rect& clip : fClip) {
        clipping_rect part;
        if (!intersect(box, clip, &part))
            continue;
        for (int32 y = part.top; y <= part.bottom; y++) {
            uint8* row = fTarget.Row(y);
            const uint8* coverage = glyph.coverage.data() + size_t(y - top) * glyph.pitch;
            for (int32 x = part.left; x <= part.right; x++) {
                // The weight runs from 0 to 65025 (255 * 255). Coverage 128 at full alpha gives
                // 32640, which mixes 200 over 100 into 150.
                uint32 alpha = uint32(coverage[x - left]) * high.alpha;
                if (alpha == 0)
                    continue;
                if (alpha == 255 * 255) {
                    write_pixel(row, x, fTarget.space, solid);
                    continue;
                }
                rgb_color under = unpack_pixel(fTarget.space, read_pixel(row, x, fTarget.space));
                auto mix = [alpha](uint8 over, uint8 below) {
                    return uint8((over * alpha + below * (255 * 255 - alpha) + 255 * 255 / 2) / (255 * 255));
                };
                // A partly covered pixel keeps the alpha it had; a fully covered one takes that of
                // `high`.
                rgb_color blended = make_color(mix(high.red, under.red), mix(high.green, under.green),
                                               mix(high.blue, under.blue), under.alpha);
                write_pixel(row, x, fTarget.space, pack_pixel(fTarget.space, blended));
            }
        }
    }
}
