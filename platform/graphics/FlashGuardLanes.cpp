#include "platform/graphics/FlashGuardLanes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_FLASH_GUARD_WIDE_LANES 1
#endif

namespace graphics_private {

namespace {

// Lanes of the compiler's vectors: eight in one AVX2 register where the
// caller is compiled for it, four in one SSE2 register otherwise (eight
// there would be split into pairs of operations, some element by element).
// Only integer work is done in lanes (colours are measured by the table), so
// both give the bits of the scalar code. Vectors are passed by reference
// only: by value they would change the calling convention between the two.
template <int kCount> struct LaneTypes;
template <> struct LaneTypes<8> {
    using Lanes = int32 __attribute__((vector_size(32)));
    using Halves = uint16 __attribute__((vector_size(16))); // one a lane
    using Bytes = uint8 __attribute__((vector_size(8)));
    using AllHalves = uint16 __attribute__((vector_size(32))); // two a lane
    using AllBytes = uint8 __attribute__((vector_size(32)));
};
template <> struct LaneTypes<4> {
    using Lanes = int32 __attribute__((vector_size(16)));
    using Halves = uint16 __attribute__((vector_size(8)));
    using Bytes = uint8 __attribute__((vector_size(4)));
    using AllHalves = uint16 __attribute__((vector_size(16)));
    using AllBytes = uint8 __attribute__((vector_size(16)));
};
using Wide = LaneTypes<8>;
using Narrow = LaneTypes<4>;

// The low half of each lane (a shuffle: a plain conversion is element by element).
[[gnu::always_inline]] inline Wide::Halves LowHalves(const Wide::Lanes& lanes) {
    const auto halves = reinterpret_cast<const Wide::AllHalves&>(lanes);
    return __builtin_shufflevector(halves, halves, 0, 2, 4, 6, 8, 10, 12, 14);
}
[[gnu::always_inline]] inline Narrow::Halves LowHalves(const Narrow::Lanes& lanes) {
    const auto halves = reinterpret_cast<const Narrow::AllHalves&>(lanes);
    return __builtin_shufflevector(halves, halves, 0, 2, 4, 6);
}

// The low byte of each lane.
[[gnu::always_inline]] inline Wide::Bytes LowBytes(const Wide::Lanes& lanes) {
    const auto bytes = reinterpret_cast<const Wide::AllBytes&>(lanes);
    return __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 16, 20, 24, 28);
}
[[gnu::always_inline]] inline Narrow::Bytes LowBytes(const Narrow::Lanes& lanes) {
    const auto bytes = reinterpret_cast<const Narrow::AllBytes&>(lanes);
    return __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12);
}

// Bit k set where lane k of `mask` (0 or -1 in each lane) is set: each
// byte's top bit multiplied into bit k of the top byte (no two products
// meet, so nothing carries).
[[gnu::always_inline]] inline uint32 LaneBits(const Wide::Lanes& mask) {
    const Wide::Bytes bytes = LowBytes(mask);
    uint64 word;
    std::memcpy(&word, &bytes, sizeof word);
    return uint32(((word & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
}
[[gnu::always_inline]] inline uint32 LaneBits(const Narrow::Lanes& mask) {
    const Narrow::Bytes bytes = LowBytes(mask);
    uint32 word;
    std::memcpy(&word, &bytes, sizeof word);
    return ((word & 0x80808080u) * 0x00204081u) >> 28;
}

#if defined(VX_FLASH_GUARD_WIDE_LANES)
// The measures of the eight `colours` from the table, gathered at once;
// answers the lanes of `wanted` whose colour is not there (their measures
// are not set).
[[gnu::target("avx2")]] uint32 GatherMeasures(const Wide::Lanes& colours, const Wide::Lanes& wanted,
                                              const MeasureTable& table, Wide::Lanes& luma, Wide::Lanes& red,
                                              Wide::Lanes& saturated) {
    __m256i c, want;
    std::memcpy(&c, &colours, sizeof c);
    std::memcpy(&want, &wanted, sizeof want);
    const __m256i slot = _mm256_srli_epi32(_mm256_mullo_epi32(c, _mm256_set1_epi32(int(MeasureTable::kHash))),
                                           MeasureTable::kHashShift);
    const __m256i keys = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.Keys()), slot, 4);
    const __m256i values = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.Values()), slot, 4);
    const __m256i hit =
        _mm256_cmpeq_epi32(_mm256_and_si256(keys, _mm256_set1_epi32(int(MeasureTable::kKeyBits))),
                           _mm256_or_si256(c, _mm256_set1_epi32(int(MeasureTable::kValid))));
    const __m256i l = _mm256_and_si256(values, _mm256_set1_epi32(0xFFFF));
    const __m256i r = _mm256_srli_epi32(values, 16);
    static_assert(MeasureTable::kSaturated == 1u << 25);
    const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(keys, 6), 31);
    std::memcpy(&luma, &l, sizeof luma);
    std::memcpy(&red, &r, sizeof red);
    std::memcpy(&saturated, &s, sizeof saturated);
    return uint32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(hit, want))));
}
#endif

// One pixel the lanes leave over at a row's end, as Commit judged each run.
template <int kBytes, int kRed, int kGreen, int kBlue>
[[gnu::always_inline]] inline bool CommitPixel(const uint8* pixels, const RowRecord& row, int32 x, uint8* out,
                                               MeasureTable& table, int64 rising[2], int64 falling[2]) {
    const uint32 colour = ColourAt<kBytes, kRed, kGreen, kBlue>(pixels + x * kBytes);
    if (colour == row.shown[x])
        return false;
    PixelState state{row.lumaRef[x], row.redRef[x], row.direction[x], row.joined[x]};
    Add(Judge(table.Of(colour), state), 1, rising, falling);
    row.lumaRef[x] = state.lumaRef;
    row.redRef[x] = state.redRef;
    row.direction[x] = state.direction;
    row.joined[x] = state.joined;
    row.shown[x] = colour;
    if (out != nullptr) {
        const uint32 word = 0xFF000000u | colour;
        std::memcpy(out + 4 * x, &word, 4);
    }
    return true;
}

template <bool kWide, int kBytes, int kRed, int kGreen, int kBlue>
[[gnu::always_inline]] inline RowSpan CommitLanes(const uint8* pixels, const RowRecord& row, int32 width,
                                                  uint8* out, MeasureTable& table, int64 rising[2],
                                                  int64 falling[2]) {
    using Types = LaneTypes<kWide ? 8 : 4>;
    using Lanes = typename Types::Lanes;
    constexpr int32 kLanes = kWide ? 8 : 4;
    constexpr int32 kAhead = 512; // pixels
    RowSpan span{width, -1};
    // Fresh joins per lane: general rising, falling, red rising, falling.
    Lanes counts[4] = {};
    int32 x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        // The picture usually comes from memory (its writers bypass the
        // caches), as does the record of a picture of 23 ms ago: asked for
        // well ahead, a cache line of each is there when its pixels are.
        if (x % 16 == 0) {
            __builtin_prefetch(pixels + (x + kAhead) * kBytes);
            __builtin_prefetch(row.shown + x + kAhead);
            __builtin_prefetch(row.lumaRef + x + kAhead);
            __builtin_prefetch(row.redRef + x + kAhead);
            if (x % 64 == 0) {
                __builtin_prefetch(row.direction + x + kAhead);
                __builtin_prefetch(row.joined + x + kAhead);
            }
        }
        Lanes now, shown;
        if constexpr (kWholeWords<kBytes, kRed, kGreen, kBlue>) {
            std::memcpy(&now, pixels + x * 4, sizeof now);
        } else {
            int32 colours[kLanes];
            for (int32 k = 0; k < kLanes; k++)
                colours[k] = int32(ColourAt<kBytes, kRed, kGreen, kBlue>(pixels + (x + k) * kBytes));
            std::memcpy(&now, colours, sizeof now);
        }
        now &= int32(kColourBits);
        std::memcpy(&shown, row.shown + x, sizeof shown);
        const Lanes changed = now != shown;
        const uint32 lanes = LaneBits(changed);
        if (lanes == 0)
            continue;
        span.left = std::min(span.left, x + std::countr_zero(lanes));
        span.right = x + 31 - std::countl_zero(lanes);

        // Each changed colour measured; the other lanes' measures are
        // masked out below.
        Lanes luma = {}, red = {}, sat = {};
        uint32 missed = lanes;
#if defined(VX_FLASH_GUARD_WIDE_LANES)
        if constexpr (kWide)
            missed = GatherMeasures(now, changed, table, luma, red, sat);
#endif
        for (; missed != 0; missed &= missed - 1) {
            const int k = std::countr_zero(missed);
            const Measured m = table.Of(uint32(now[k]));
            luma[k] = m.luma;
            red[k] = m.red;
            sat[k] = m.saturated ? -1 : 0;
        }

        typename Types::Halves lumaRef16, redRef16;
        typename Types::Bytes direction8, joined8;
        std::memcpy(&lumaRef16, row.lumaRef + x, sizeof lumaRef16);
        std::memcpy(&redRef16, row.redRef + x, sizeof redRef16);
        std::memcpy(&direction8, row.direction + x, sizeof direction8);
        std::memcpy(&joined8, row.joined + x, sizeof joined8);
        const Lanes lumaRef = __builtin_convertvector(lumaRef16, Lanes);
        const Lanes redRef = __builtin_convertvector(redRef16, Lanes);
        const Lanes direction = __builtin_convertvector(direction8, Lanes);
        const Lanes joined = __builtin_convertvector(joined8, Lanes);

        // StepLuma's four cases, which exclude one another.
        const Lanes lumaDirection = direction & 3;
        const Lanes lumaUp = (lumaDirection != kUp) & (luma - lumaRef >= kLumaStep) & (lumaRef < kLumaDarker);
        const Lanes lumaDown =
            (lumaDirection != kDown) & (lumaRef - luma >= kLumaStep) & (luma < kLumaDarker);
        const Lanes lumaFollows = ((lumaDirection == kUp) & (luma > lumaRef)) |
                                  ((lumaDirection == kDown) & (luma < lumaRef)) | lumaUp | lumaDown;
        const Lanes newLumaRef = (lumaFollows & luma) | (~lumaFollows & lumaRef);
        const Lanes newLumaDirection =
            (lumaDirection & ~(lumaUp | lumaDown)) | (lumaUp & kUp) | (lumaDown & kDown);

        // StepRed's: a move needs one of the two states saturated red, and
        // then excludes following the extreme.
        const Lanes redDirection = (direction >> kRedShift) & 3;
        const Lanes refSaturated = (direction & kRedSaturated) != 0;
        const Lanes redMay = sat | refSaturated;
        const Lanes redUp = redMay & (redDirection != kUp) & (red - redRef > kRedStep);
        const Lanes redDown = redMay & (redDirection != kDown) & (redRef - red > kRedStep);
        const Lanes redFollows = ((redDirection == kUp) & (red > redRef)) |
                                 ((redDirection == kDown) & (red < redRef)) | redUp | redDown;
        const Lanes newRedRef = (redFollows & red) | (~redFollows & redRef);
        const Lanes newRefSaturated = (redFollows & sat) | (~redFollows & refSaturated);
        const Lanes newRedDirection = (redDirection & ~(redUp | redDown)) | (redUp & kUp) | (redDown & kDown);

        const Lanes joins = ((lumaUp & kJoinedRising) | (lumaDown & kJoinedFalling) |
                             (redUp & (kJoinedRising << 2)) | (redDown & (kJoinedFalling << 2))) &
                            changed;
        const Lanes fresh = joins & ~joined;
        counts[0] += fresh & kJoinedRising;
        counts[1] += (fresh >> 1) & 1;
        counts[2] += (fresh >> 2) & 1;
        counts[3] += (fresh >> 3) & 1;

        const Lanes newDirection =
            newLumaDirection | (newRedDirection << kRedShift) | (newRefSaturated & kRedSaturated);
        lumaRef16 = LowHalves((changed & newLumaRef) | (~changed & lumaRef));
        redRef16 = LowHalves((changed & newRedRef) | (~changed & redRef));
        direction8 = LowBytes((changed & newDirection) | (~changed & direction));
        joined8 = LowBytes(joined | joins);
        std::memcpy(row.lumaRef + x, &lumaRef16, sizeof lumaRef16);
        std::memcpy(row.redRef + x, &redRef16, sizeof redRef16);
        std::memcpy(row.direction + x, &direction8, sizeof direction8);
        std::memcpy(row.joined + x, &joined8, sizeof joined8);
        // A lane not changed already shows its colour.
        std::memcpy(row.shown + x, &now, sizeof now);
        // Only the changed words are stored: reading the others first would
        // wait on memory where few change.
        if (out != nullptr) {
            const Lanes words = now | int32(0xFF000000u);
            if (lanes == (1u << kLanes) - 1) {
                std::memcpy(out + x * 4, &words, sizeof words);
            } else {
                for (uint32 bits = lanes; bits != 0; bits &= bits - 1) {
                    const int k = std::countr_zero(bits);
                    const int32 word = words[k];
                    std::memcpy(out + (x + k) * 4, &word, 4);
                }
            }
        }
    }
    for (int32 k = 0; k < kLanes; k++) {
        rising[0] += counts[0][k];
        falling[0] += counts[1][k];
        rising[1] += counts[2][k];
        falling[1] += counts[3][k];
    }
    for (; x < width; x++) {
        if (CommitPixel<kBytes, kRed, kGreen, kBlue>(pixels, row, x, out, table, rising, falling)) {
            span.left = std::min(span.left, x);
            span.right = x;
        }
    }
    return span;
}

RowSpan CommitRowPortable(const uint8* pixels, RowLayout layout, const RowRecord& row, int32 width,
                          uint8* out, MeasureTable& table, int64 rising[2], int64 falling[2]) {
    if (layout == RowLayout::kXrgb32)
        return CommitLanes<false, 4, 2, 1, 0>(pixels, row, width, out, table, rising, falling);
    return CommitLanes<false, 3, 0, 1, 2>(pixels, row, width, out, table, rising, falling);
}

#if defined(VX_FLASH_GUARD_WIDE_LANES)
[[gnu::target("avx2")]] RowSpan CommitRowWide(const uint8* pixels, RowLayout layout, const RowRecord& row,
                                              int32 width, uint8* out, MeasureTable& table, int64 rising[2],
                                              int64 falling[2]) {
    if (layout == RowLayout::kXrgb32)
        return CommitLanes<true, 4, 2, 1, 0>(pixels, row, width, out, table, rising, falling);
    return CommitLanes<true, 3, 0, 1, 2>(pixels, row, width, out, table, rising, falling);
}
#endif

} // namespace

bool HasWideLanes() {
#if defined(VX_FLASH_GUARD_WIDE_LANES)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

RowSpan CommitRow(const uint8* pixels, RowLayout layout, const RowRecord& row, int32 width, uint8* out,
                  MeasureTable& table, int64 rising[2], int64 falling[2], bool wide) {
#if defined(VX_FLASH_GUARD_WIDE_LANES)
    if (wide)
        return CommitRowWide(pixels, layout, row, width, out, table, rising, falling);
#else
    (void)wide;
#endif
    return CommitRowPortable(pixels, layout, row, width, out, table, rising, falling);
}

} // namespace graphics_private
