#include "engine/butterfly_vector.h"

#ifdef VX_HAVE_VECTOR_KERNEL

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/butterfly_scalar.h"
#include "engine/butterfly_weights.h"

namespace {

// Blocks of this many pairs (8 KB a channel) run every stage below their own
// span while both channels stay in the first-level cache; only the stages
// from this span on sweep the whole arrays.
constexpr int32 kCacheBlock = 2048;

// One butterfly of whole vectors: (a, b) becomes (fma(w, b, a), fma(-w, b, a)).
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void VectorButterfly(__m256& a, __m256& b, __m256 w) {
    const __m256 top = _mm256_fmadd_ps(w, b, a);
    b = _mm256_fnmadd_ps(w, b, a);
    a = top;
}

// The butterfly of weight cos(0) = 1: fma(1, b, a) is a + b rounded once, and
// fma(-1, b, a) is a - b, signs of zero included. Sums leave the multipliers
// free for the butterflies that need them.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void UnitButterfly(__m256& a, __m256& b) {
    const __m256 top = _mm256_add_ps(a, b);
    b = _mm256_sub_ps(a, b);
    a = top;
}

// The stages m, 2m ... (Count / 2) m on a group of Count vectors, v[k]
// holding the eight values from position j + k m of a block of Count m:
// the stage of span s m pairs v[k] with v[k + s] (k without bit s) at weight
// j + (k mod s) m. weights[i] points at weight j of the stage of span 2^i m.
template <int Count>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void GroupStages(__m256 (&v)[Count], int32 m,
                                                                        const float* const* weights) {
    int stage = 0;
#pragma GCC unroll 4
    for (int s = 1; s < Count; s *= 2, ++stage) {
#pragma GCC unroll 8
        for (int k = 0; k < Count; ++k) {
            if (!(k & s))
                VectorButterfly(v[k], v[k + s], _mm256_load_ps(weights[stage] + (k % s) * m));
        }
    }
}

// The stages m ... (Count / 2) m over one channel in one pass, m >= 8: each
// value is loaded and stored once for all of them.
template <int Count>
[[gnu::target("avx2,fma")]] void StagePass(float* x, int32 pairs, int32 m, const float* table) {
    // Only the rows of the stages this pass runs: the others may lie past the table.
    const float* stageWeights[3] = {table + m, Count > 2 ? table + 2 * m : table,
                                    Count > 4 ? table + 4 * m : table};
    for (int32 block = 0; block < pairs; block += Count * m) {
        for (int32 j = 0; j < m; j += 8) {
            float* p = x + block + j;
            __m256 v[Count];
            for (int k = 0; k < Count; ++k)
                v[k] = _mm256_loadu_ps(p + k * m);
            const float* weights[3] = {stageWeights[0] + j, stageWeights[1] + j, stageWeights[2] + j};
            GroupStages<Count>(v, m, weights);
            for (int k = 0; k < Count; ++k)
                _mm256_storeu_ps(p + k * m, v[k]);
        }
    }
}

// The stages of span from, 2 from ... below `to` over one channel, three to a
// pass where they can be, and never a pass of one stage where two passes of
// two can take its place (4 as 2 + 2, 7 as 2 + 3 + 2): a pass of one stage
// costs as many loads and stores as a pass of three.
[[gnu::target("avx2,fma")]] void ChannelStages(float* x, int32 pairs, int32 from, int32 to,
                                               const float* table) {
    int32 m = from;
    int32 left = std::countr_zero(static_cast<uint32>(to)) - std::countr_zero(static_cast<uint32>(from));
    while (left > 0) {
        const int32 take = left % 3 == 1 && left > 1 ? 2 : std::min(left, 3);
        if (take == 3)
            StagePass<8>(x, pairs, m, table);
        else if (take == 2)
            StagePass<4>(x, pairs, m, table);
        else
            StagePass<2>(x, pairs, m, table);
        m <<= take;
        left -= take;
    }
}

// Steps `reversed` to the next index in reversed bit order among `count`.
inline void NextReversed(int32& reversed, int32 count) {
    int32 k = count / 2;
    while (k > 0 && reversed >= k) {
        reversed -= k;
        k /= 2;
    }
    reversed += k;
}

constexpr int kReversed3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ---- Blocks of 8 to 32 pairs: eight values of a channel per vector. ----

// The stages 1, 2 and 4 run in registers, on eight consecutive values: lane
// i pairs with lane i ^ m. A top lane (bit m clear) becomes fma(w, its
// partner, itself), a bottom lane fma(-w, itself, its partner): the scalar
// butterfly's two outputs from the same operands, -w being exact. These are
// the weights lane by lane, negated in the bottom lanes.
struct FirstWeights {
    float w1[8], w2[8], w4[8];
    FirstWeights() {
        for (int32 lane = 0; lane < 8; ++lane) {
            w1[lane] = lane & 1 ? -ButterflyWeight(0, 1) : ButterflyWeight(0, 1);
            w2[lane] = lane & 2 ? -ButterflyWeight(lane & 1, 2) : ButterflyWeight(lane & 1, 2);
            w4[lane] = lane & 4 ? -ButterflyWeight(lane & 3, 4) : ButterflyWeight(lane & 3, 4);
        }
    }
};

const FirstWeights& TheFirstWeights() {
    static const FirstWeights weights;
    return weights;
}

// sample / 32767 rounded to float, for eight samples, without a division:
// the product with the reciprocal in double is within 2^-51 of the quotient,
// and no quotient of a 16-bit sample by 32767 lies closer than 2^-40 (in
// relative terms) to a point halfway between two floats, so rounding the
// product to float gives the quotient's float. The transform tests check
// every 16-bit value.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 FullScaleQuotient(__m256i samples) {
    const __m256d reciprocal = _mm256_set1_pd(1.0 / 32767.0);
    const __m128 low =
        _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(samples)), reciprocal));
    const __m128 high =
        _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(samples, 1)), reciprocal));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Stereo pair i as one 32-bit word. The samples need not be 4-byte aligned.
inline int WordAt(const int* words, int32 i) {
    int word;
    std::memcpy(&word, words + i, sizeof word);
    return word;
}

// Eight consecutive values of both channels: the stereo pairs at `index`,
// divided by 32767 and scaled, through the stages 1, 2 and 4.
struct EightValues {
    __m256 left, right;
};

[[gnu::target("avx2,fma"), gnu::always_inline]] inline EightValues
LoadEight(const int* words, __m256i index, __m256 scale, const FirstWeights& first) {
    // Eight loads rather than a gather, which costs more on many processors.
    alignas(32) int32 at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const __m256i pair = _mm256_setr_epi32(WordAt(words, at[0]), WordAt(words, at[1]), WordAt(words, at[2]),
                                           WordAt(words, at[3]), WordAt(words, at[4]), WordAt(words, at[5]),
                                           WordAt(words, at[6]), WordAt(words, at[7]));
    const __m256i low = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
    const __m256i high = _mm256_srai_epi32(pair, 16);
    __m256 channels[2] = {_mm256_mul_ps(FullScaleQuotient(low), scale),
                          _mm256_mul_ps(FullScaleQuotient(high), scale)};
    const __m256 w1 = _mm256_loadu_ps(first.w1), w2 = _mm256_loadu_ps(first.w2),
                 w4 = _mm256_loadu_ps(first.w4);
    for (__m256& v : channels) {
        __m256 swapped = _mm256_permute_ps(v, 0xB1);
        v = _mm256_fmadd_ps(w1, _mm256_blend_ps(swapped, v, 0xAA), _mm256_blend_ps(v, swapped, 0xAA));
        swapped = _mm256_permute_ps(v, 0x4E);
        v = _mm256_fmadd_ps(w2, _mm256_blend_ps(swapped, v, 0xCC), _mm256_blend_ps(v, swapped, 0xCC));
        swapped = _mm256_permute2f128_ps(v, v, 0x01);
        v = _mm256_fmadd_ps(w4, _mm256_blend_ps(swapped, v, 0xF0), _mm256_blend_ps(v, swapped, 0xF0));
    }
    return {channels[0], channels[1]};
}

// Answers the span of the first stage left to run: 8, or 32 when there were
// four blocks of eight to a group and the stages 8 and 16 ran here too.
[[gnu::target("avx2,fma")]] int32 NarrowLoad(const int16* samples, int32 pairs, float scale, float* left,
                                             float* right, const float* table) {
    const FirstWeights& first = TheFirstWeights();
    const __m256 scales = _mm256_set1_ps(scale);
    const int32 blocks = pairs / 8;
    // Value t of a block of eight comes from the pair rev(t) * blocks further
    // on (rev over three bits), past the block's own reversed index.
    const __m256i spread =
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7), _mm256_set1_epi32(blocks));
    const int* words = reinterpret_cast<const int*>(samples); // one stereo pair per 32-bit word
    if (blocks < 4) {
        int32 reversed = 0;
        for (int32 block = 0; block < blocks; ++block) {
            const EightValues v =
                LoadEight(words, _mm256_add_epi32(spread, _mm256_set1_epi32(reversed)), scales, first);
            _mm256_storeu_ps(left + 8 * block, v.left);
            _mm256_storeu_ps(right + 8 * block, v.right);
            NextReversed(reversed, blocks);
        }
        return 8;
    }
    // Groups of four blocks: block u of a group sits rev(u) * groups past the
    // group's reversed index (rev over two bits).
    const int32 groups = blocks / 4;
    const float* w16 = table + 16;
    const __m256 w8 = _mm256_loadu_ps(table + 8), w16a = _mm256_loadu_ps(w16),
                 w16b = _mm256_loadu_ps(w16 + 8);
    constexpr int32 kOffsets[4] = {0, 2, 1, 3};
    int32 reversed = 0;
    for (int32 group = 0; group < groups; ++group) {
        EightValues v[4];
        for (int u = 0; u < 4; ++u)
            v[u] =
                LoadEight(words, _mm256_add_epi32(spread, _mm256_set1_epi32(reversed + kOffsets[u] * groups)),
                          scales, first);
        VectorButterfly(v[0].left, v[1].left, w8);
        VectorButterfly(v[2].left, v[3].left, w8);
        VectorButterfly(v[0].right, v[1].right, w8);
        VectorButterfly(v[2].right, v[3].right, w8);
        VectorButterfly(v[0].left, v[2].left, w16a);
        VectorButterfly(v[1].left, v[3].left, w16b);
        VectorButterfly(v[0].right, v[2].right, w16a);
        VectorButterfly(v[1].right, v[3].right, w16b);
        for (int u = 0; u < 4; ++u) {
            _mm256_storeu_ps(left + 32 * group + 8 * u, v[u].left);
            _mm256_storeu_ps(right + 32 * group + 8 * u, v[u].right);
        }
        NextReversed(reversed, groups);
    }
    return 32;
}

// ---- From 64 pairs on: tiles of eight rows of eight pairs. ----
//
// With pairs = 8 B, output 8 t + u (u < 8) comes from input rev3(u) B +
// rev_B(t). So row r of a tile, the eight pairs from r B + c (c a multiple of
// 8), lands at lane rev3(r) of the eight output blocks t = rev_B(c + v),
// v < 8. In those lanes the stages 1, 2 and 4 pair whole rows, at one weight
// per row: they run on the rows, before an 8 x 8 transposition makes each
// column an output block.

// The weights of the stages 2 and 4 other than 1, broadcast.
struct RowWeights {
    __m256 w2_1, w4_1, w4_2, w4_3;
};

// x[i] becomes the vector of lane i of every input (an 8 x 8 transposition).
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void Transpose(__m256 (&x)[8]) {
    __m256 t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(x[i], x[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(x[i], x[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    for (int i = 0; i < 4; ++i) {
        x[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        x[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}

// One channel of a tile: the rows from `words` (one stereo pair per word,
// rows `stride` words apart) divided by 32767 and scaled, through the stages
// 1, 2 and 4. Answers in column[v] the output block of column v.
//
// A division of the exact float of a sample rounds the quotient once, as the
// scalar load does. When the scale is a power of two (a block of 4^k pairs)
// the divisor carries it: scaling by a power of two is exact and commutes
// with rounding, so one division gives both steps' bits.
template <int Channel, bool Scaled>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void
LoadTileChannel(const int* words, int32 stride, __m256 divisor, __m256 scale, const RowWeights& w,
                __m256 (&column)[8]) {
    __m256 x[8];
    for (int r = 0; r < 8; ++r) {
        const __m256i pair = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + r * stride));
        const __m256i sample =
            Channel == 0 ? _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16) : _mm256_srai_epi32(pair, 16);
        x[r] = _mm256_div_ps(_mm256_cvtepi32_ps(sample), divisor);
        if constexpr (Scaled)
            x[r] = _mm256_mul_ps(x[r], scale);
    }
    // Stage 1: lane bit 0 is row bit 2.
    UnitButterfly(x[0], x[4]);
    UnitButterfly(x[1], x[5]);
    UnitButterfly(x[2], x[6]);
    UnitButterfly(x[3], x[7]);
    // Stage 2: lane bit 1 is row bit 1, the weight index row bit 2.
    UnitButterfly(x[0], x[2]);
    UnitButterfly(x[1], x[3]);
    VectorButterfly(x[4], x[6], w.w2_1);
    VectorButterfly(x[5], x[7], w.w2_1);
    // Stage 4: lane bit 2 is row bit 0, the weight index row bits 2 and 1 reversed.
    UnitButterfly(x[0], x[1]);
    VectorButterfly(x[2], x[3], w.w4_2);
    VectorButterfly(x[4], x[5], w.w4_1);
    VectorButterfly(x[6], x[7], w.w4_3);
    // Lane u of an output block holds row rev3(u).
    for (int u = 0; u < 8; ++u)
        column[u] = x[kReversed3[u]];
    Transpose(column);
}

// 64 pairs: one tile, whose eight columns are the whole block; the stages
// 8, 16 and 32 follow in registers.
template <bool Scaled>
[[gnu::target("avx2,fma")]] void LoadWholeTile(const int* words, __m256 divisor, __m256 scale,
                                               const RowWeights& w, const float* table, float* left,
                                               float* right) {
    const float* weights[3] = {table + 8, table + 16, table + 32};
    float* const channels[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        __m256 column[8], block[8];
        if (channel == 0)
            LoadTileChannel<0, Scaled>(words, 8, divisor, scale, w, column);
        else
            LoadTileChannel<1, Scaled>(words, 8, divisor, scale, w, column);
        for (int t = 0; t < 8; ++t)
            block[t] = column[kReversed3[t]];
        GroupStages<8>(block, 8, weights);
        for (int t = 0; t < 8; ++t)
            _mm256_storeu_ps(channels[channel] + 8 * t, block[t]);
    }
}

// One tile of channel `Channel` into x: the columns 8 group ... 8 group + 7,
// whose column v goes to output block `reversed` + rev3(v) pairs / 64,
// where `reversed` is rev(group) over the groups.
template <int Channel, bool Scaled>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void
LoadTile(const int* words, int32 pairs, int32 group, int32 reversed, __m256 divisor, __m256 scale,
         const RowWeights& w, float* x) {
    const int32 rows = pairs / 8;
    __m256 column[8];
    LoadTileChannel<Channel, Scaled>(words + 8 * group, rows, divisor, scale, w, column);
    for (int v = 0; v < 8; ++v)
        _mm256_storeu_ps(x + 8 * reversed + kReversed3[v] * rows, column[v]);
}

// More pairs: every tile. The rows and the output columns lie pairs / 8
// apart, and a 64-byte line of the output holds the blocks r and r + 1,
// which come from the groups rev(r) and rev(r) + groups / 2. Taking the
// tiles in the order of their output blocks writes each eighth of the
// arrays from start to end, whole lines at a time; in the order of their
// input (even two by two, so that each line was filled at once) a block of
// 16384 pairs took nearly twice as long. One channel after the other: the
// two arrays often lie a multiple of 4 KB apart, and the lines of both in
// the same cache sets would not fit their ways.
template <bool Scaled>
[[gnu::target("avx2,fma")]] void LoadTiles(const int* words, int32 pairs, __m256 divisor, __m256 scale,
                                           const RowWeights& w, float* left, float* right) {
    const int32 groups = pairs / 64;
    int32 group = 0; // rev(block) over groups
    for (int32 block = 0; block < groups; ++block) {
        LoadTile<0, Scaled>(words, pairs, group, block, divisor, scale, w, left);
        NextReversed(group, groups);
    }
    group = 0;
    for (int32 block = 0; block < groups; ++block) {
        LoadTile<1, Scaled>(words, pairs, group, block, divisor, scale, w, right);
        NextReversed(group, groups);
    }
}

// Answers the span of the first stage left to run.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int32
TileLoad(const int16* samples, int32 pairs, float scale, float* left, float* right, const float* table) {
    const RowWeights w = {_mm256_set1_ps(table[2 + 1]), _mm256_set1_ps(table[4 + 1]),
                          _mm256_set1_ps(table[4 + 2]), _mm256_set1_ps(table[4 + 3])};
    const int* words = reinterpret_cast<const int*>(samples); // one stereo pair per 32-bit word
    const uint32 scaleBits = std::bit_cast<uint32>(scale);
    const bool powerOfTwo = (scaleBits & 0x7fffffu) == 0;
    // 32767 / scale for a power of two, as an exact product: 1 / scale has
    // the opposite exponent.
    const float inverse = std::bit_cast<float>((254u - (scaleBits >> 23)) << 23);
    const __m256 divisor = _mm256_set1_ps(powerOfTwo ? 32767.0f * inverse : 32767.0f);
    const __m256 scales = _mm256_set1_ps(scale);
    if (pairs == 64) {
        if (powerOfTwo)
            LoadWholeTile<false>(words, divisor, scales, w, table, left, right);
        else
            LoadWholeTile<true>(words, divisor, scales, w, table, left, right);
        return 64;
    }
    if (powerOfTwo)
        LoadTiles<false>(words, pairs, divisor, scales, w, left, right);
    else
        LoadTiles<true>(words, pairs, divisor, scales, w, left, right);
    return 8;
}

[[gnu::target("avx2,fma")]] void TabledStages(float* left, float* right, int32 pairs, int32 first,
                                              const float* table) {
    int32 m = first;
    // Spans below 8 do not fill a vector; they run scalar, with the
    // processor's own fused multiply-add instead of a library call.
    for (; m < pairs && m < 8; m *= 2)
        ScalarStage(left, right, pairs, m, table + m);
    const int32 end = std::min(pairs, 2 * kTabledSpan);
    if (m >= end)
        return;
    if (end > kCacheBlock && m < kCacheBlock) {
        for (int32 block = 0; block < pairs; block += kCacheBlock) {
            ChannelStages(left + block, kCacheBlock, m, kCacheBlock, table);
            ChannelStages(right + block, kCacheBlock, m, kCacheBlock, table);
        }
        m = kCacheBlock;
    }
    ChannelStages(left, pairs, m, end, table);
    ChannelStages(right, pairs, m, end, table);
}

} // namespace

[[gnu::target("avx2,fma")]] void VectorTransform(const int16* samples, int32 pairs, float scale, float* left,
                                                 float* right) {
    const float* table = WeightTable();
    const int32 next = pairs >= 64 ? TileLoad(samples, pairs, scale, left, right, table)
                                   : NarrowLoad(samples, pairs, scale, left, right, table);
    if (next < pairs)
        TabledStages(left, right, pairs, next, table);
}

void VectorStages(float* left, float* right, int32 pairs, int32 first) {
    TabledStages(left, right, pairs, first, WeightTable());
}

#endif
