/*
 * Turns UTF-8 strings into font metrics, widths and positioned glyph bitmaps with FreeType. A
 * public call that needs a face holds the font engine mutex from looking the face up until it has
 * its result, because the faces and the glyph cache are shared. Measuring and layout take the same
 * walk: decode a code point, map it to a glyph index, kern, fetch the glyph from the cache,
 * advance the pen. The pen stays in 26.6 fixed point, so rounding to pixels never accumulates
 * along a string.
 */
#include "platform/graphics/FontEngine.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/graphics/FontFaces.h"

namespace {

// Decodes one UTF-8 sequence and advances `p`; a malformed or truncated one
// counts as U+FFFD and consumes one byte.
char32_t next_code_point(const unsigned char*& p) {
    unsigned char lead = *p;
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 1) {
        p++;
        return lead;
    }
    static const char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Keeps the lead byte's payload bits: for 0xC3 0xA9 the mask is 0x1F, leaving 3, and the loop
    // makes (3 << 6) | 0x29 = 0xE9.
    char32_t code = length == 0 ? 0 : lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        // The string's terminating zero fails this test too, so a truncated sequence never reads
        // past the end.
        if ((p[i] & 0xC0) != 0x80) {
            length = 0;
            break;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The minimum rejects overlong forms: 0xC0 0x80 decodes to 0, below 0x80. Surrogates and
    // values past U+10FFFF are refused as well.
    if (length == 0 || code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        p++;
        return 0xFFFD;
    }
    p += length;
    return code;
}

struct GlyphKey {
    int32 face;
    int32 size;
    uint32 glyph;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        // Going through uint32 keeps a negative id or size from sign-extending over the upper
        // bits.
        return (size_t(uint32(k.face)) * 0x9E3779B1u) ^ (size_t(uint32(k.size)) << 20) ^ k.glyph;
    }
};

struct CachedGlyph {
    std::shared_ptr<const GlyphImage> image; // null for glyphs without pixels (space)
    int32 advance = 0;                       // 26.6 pixels
};

constexpr size_t kGlyphCacheLimit = 8192;

// Never destroyed, so it stays usable during static destruction. It has no lock of its own.
std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash>& glyph_cache() {
    static auto* cache = new std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash>;
    return *cache;
}

// Light hinting keeps the glyphs' shapes and spacing close to the design while
// snapping them to whole pixels vertically, which reads best at control sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// Copies the pixels out, since the slot's bitmap is overwritten by the next glyph loaded. Null
// also for a bitmap that is not 8-bit gray.
std::shared_ptr<const GlyphImage> copy_bitmap(FT_GlyphSlot slot) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;
    auto image = std::make_shared<GlyphImage>();
    image->width = int32(bitmap.width);
    image->height = int32(bitmap.rows);
    image->pitch = image->width;
    image->bearingX = slot->bitmap_left;
    image->bearingY = slot->bitmap_top;
    image->coverage.resize(size_t(image->width) * image->height);
    for (int32 y = 0; y < image->height; y++) {
        // With a negative pitch the buffer starts at the bottom row: of 3 rows, row 0 lies 2
        // pitches in.
        const unsigned char* row = bitmap.pitch >= 0
                                       ? bitmap.buffer + size_t(y) * bitmap.pitch
                                       : bitmap.buffer + size_t(image->height - 1 - y) * -bitmap.pitch;
        std::memcpy(image->coverage.data() + size_t(y) * image->pitch, row, size_t(image->width));
    }
    return image;
}

// [lock held] The glyph from the cache, rendered on first use.
const CachedGlyph& glyph_for(LoadedFace& face, uint32 glyph) {
    auto& cache = glyph_cache();
    GlyphKey key{face.id, face.sizeInUse, glyph};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Clearing invalidates references returned earlier, so use one only until the next call.
    // Images already handed out live on through their shared pointers.
    if (cache.size() >= kGlyphCacheLimit)
        cache.clear();
    CachedGlyph cached;
    // A failed load is cached as well, with no image and no advance, so it is not retried on each
    // use.
    if (FT_Load_Glyph(face.face, glyph, kLoadFlags) == 0) {
        cached.advance = int32(face.face->glyph->advance.x);
        if (FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_LIGHT) == 0)
            cached.image = copy_bitmap(face.face->glyph);
    }
    return cache.emplace(key, std::move(cached)).first->second;
}

// [lock held] Walks the string's glyphs with the pen in 26.6 pixels, kerning
// applied, calling visit(glyph, penBeforeGlyph).
template <typename Visit> int64 walk_string(LoadedFace& face, const char* utf8, Visit visit) {
    const bool kerning = FT_HAS_KERNING(face.face);
    int64 pen = 0;
    uint32 previous = 0;
    for (auto p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
        uint32 glyph = FT_Get_Char_Index(face.face, FT_ULong(next_code_point(p)));
        // Index 0 is the missing glyph, and also marks the string's start; neither is kerned.
        if (kerning && previous != 0 && glyph != 0) {
            FT_Vector delta;
            if (FT_Get_Kerning(face.face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                pen += delta.x;
        }
        const CachedGlyph& cached = glyph_for(face, glyph);
        visit(cached, pen);
        pen += cached.advance;
        previous = glyph;
    }
    return pen;
}

// Positions farther out than this cannot reach any surface.
constexpr float kPositionLimit = 1 << 28;

} // namespace

FontSpec plain_font_spec() {
    return FontSpec{"DejaVu Sans", "Book", 12};
}
FontSpec bold_font_spec() {
    return FontSpec{"DejaVu Sans", "Bold", 12};
}
FontSpec fixed_font_spec() {
    return FontSpec{"DejaVu Sans Mono", "Book", 12};
}

FontMetrics font_metrics(const FontSpec& font) {
    std::lock_guard lock(font_engine_mutex());
    LoadedFace* face = face_for(font);
    float size = font_size_26_6(font.size) / 64.0f;
    if (face == nullptr)
        return FontMetrics{std::ceil(size * 0.8f), std::ceil(size * 0.2f), 0};
    const FT_Size_Metrics& m = face->face->size->metrics;
    FontMetrics metrics;
    metrics.ascent = float(m.ascender) / 64;
    // FreeType's descender is negative below the baseline.
    metrics.descent = float(-m.descender) / 64;
    metrics.leading = std::max(0.0f, float(m.height) / 64 - metrics.ascent - metrics.descent);
    return metrics;
}

float string_width(const char* utf8, const FontSpec& font) {
    if (utf8 == nullptr || *utf8 == 0)
        return 0;
    std::lock_guard lock(font_engine_mutex());
    LoadedFace* face = face_for(font);
    if (face == nullptr)
        return 0;
    // The sum of advances and kerning, not the extent of the ink. Measuring also renders uncached
    // glyphs, which a later layout reuses.
    return float(walk_string(*face, utf8, [](const CachedGlyph&, int64) {})) / 64;
}

std::vector<PlacedGlyph> layout_string(const char* utf8, const FontSpec& font, float penX, float baselineY) {
    std::vector<PlacedGlyph> placed;
    // Written as negated comparisons so that NaN is refused too.
    if (utf8 == nullptr || !(std::fabs(penX) < kPositionLimit) || !(std::fabs(baselineY) < kPositionLimit))
        return placed;
    const int64 originX = std::lround(penX);
    const int64 originY = std::lround(baselineY);
    std::lock_guard lock(font_engine_mutex());
    LoadedFace* face = face_for(font);
    if (face == nullptr)
        return placed;
    walk_string(*face, utf8, [&](const CachedGlyph& glyph, int64 pen) {
        // Rounds the pen to the nearest pixel: 95 gives 1, 96 gives 2.
        int64 x = originX + (pen + 32) / 64;
        // A long string can carry the pen beyond what int32 holds.
        if (glyph.image == nullptr || x > int64(kPositionLimit))
            return;
        placed.push_back(PlacedGlyph{glyph.image, int32(x + glyph.image->bearingX),
                                     int32(originY - glyph.image->bearingY)});
    });
    return placed;
}

std::string font_file_for(const FontSpec& font) {
    std::lock_guard lock(font_engine_mutex());
    LoadedFace* face = face_for(font);
    return face == nullptr ? std::string() : face->file;
}
