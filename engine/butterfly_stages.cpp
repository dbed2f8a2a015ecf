#include "engine/butterfly_stages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_HAVE_VECTOR_KERNEL 1
#endif

namespace {

// Stages up to this span take their weights from the table; larger blocks
// compute the weights of their last stages as they go.
constexpr int32 kTabledSpan = 8192;

// The weights of every stage m <= kTabledSpan, stage m at offset m - 1, so a
// stage reads its weights in a row. Without it every block would compute
// n - 1 cosines, which cost more than its butterflies.
struct WeightTable {
    float weights[2 * kTabledSpan - 1];

    WeightTable() {
        for (int32 m = 1; m <= kTabledSpan; m *= 2)
            for (int32 j = 0; j < m; ++j)
                weights[m - 1 + j] = ButterflyWeight(j, m);
    }
};

const float* StageWeights(int32 m) {
    static const WeightTable table;
    return table.weights + (m - 1);
}

// Both outputs of one butterfly, each rounded once: the product w * b is never
// rounded on its own.
[[gnu::always_inline]] inline void Butterfly(float* x, int32 a, int32 b, float w) {
    const float top = x[a];
    const float bottom = x[b];
    x[b] = std::fma(-w, bottom, top);
    x[a] = std::fma(w, bottom, top);
}

[[gnu::always_inline]] inline void ScalarStage(float* left, float* right, int32 pairs, int32 m,
                                               const float* weights) {
    for (int32 block = 0; block < pairs; block += 2 * m) {
        for (int32 j = 0; j < m; ++j) {
            Butterfly(left, block + j, block + j + m, weights[j]);
            Butterfly(right, block + j, block + j + m, weights[j]);
        }
    }
}

// A stage beyond the table: one cosine per weight, shared by all its blocks.
void ComputedWeightStage(float* left, float* right, int32 pairs, int32 m) {
    for (int32 j = 0; j < m; ++j) {
        const float w = ButterflyWeight(j, m);
        for (int32 a = j; a < pairs; a += 2 * m) {
            Butterfly(left, a, a + m, w);
            Butterfly(right, a, a + m, w);
        }
    }
}

void PortableStages(float* left, float* right, int32 pairs, int32 first) {
    for (int32 m = first; m < pairs && m <= kTabledSpan; m *= 2)
        ScalarStage(left, right, pairs, m, StageWeights(m));
}

#ifdef VX_HAVE_VECTOR_KERNEL
[[gnu::target("avx2,fma")]] void VectorChannelStage(float* x, int32 pairs, int32 m, const float* weights) {
    for (int32 block = 0; block < pairs; block += 2 * m) {
        float* top = x + block;
        float* bottom = top + m;
        for (int32 j = 0; j < m; j += 8) {
            const __m256 w = _mm256_loadu_ps(weights + j);
            const __m256 a = _mm256_loadu_ps(top + j);
            const __m256 b = _mm256_loadu_ps(bottom + j);
            _mm256_storeu_ps(bottom + j, _mm256_fnmadd_ps(w, b, a));
            _mm256_storeu_ps(top + j, _mm256_fmadd_ps(w, b, a));
        }
    }
}

// The stages m and 2m in one pass: each group of four values a, b, c, d
// (m apart) goes through the butterflies (a, b) and (c, d) of stage m, then
// (a, c) and (b, d) of stage 2m, while in registers. Every value sees the
// same operations in the same order as in two passes.
[[gnu::target("avx2,fma")]] void VectorChannelTwoStages(float* x, int32 pairs, int32 m, const float* weights,
                                                        const float* nextWeights) {
    for (int32 block = 0; block < pairs; block += 4 * m) {
        float* p = x + block;
        for (int32 j = 0; j < m; j += 8) {
            const __m256 w = _mm256_loadu_ps(weights + j);
            const __m256 a = _mm256_loadu_ps(p + j);
            const __m256 b = _mm256_loadu_ps(p + m + j);
            const __m256 c = _mm256_loadu_ps(p + 2 * m + j);
            const __m256 d = _mm256_loadu_ps(p + 3 * m + j);
            const __m256 a1 = _mm256_fmadd_ps(w, b, a), b1 = _mm256_fnmadd_ps(w, b, a);
            const __m256 c1 = _mm256_fmadd_ps(w, d, c), d1 = _mm256_fnmadd_ps(w, d, c);
            const __m256 wac = _mm256_loadu_ps(nextWeights + j);
            const __m256 wbd = _mm256_loadu_ps(nextWeights + m + j);
            _mm256_storeu_ps(p + j, _mm256_fmadd_ps(wac, c1, a1));
            _mm256_storeu_ps(p + 2 * m + j, _mm256_fnmadd_ps(wac, c1, a1));
            _mm256_storeu_ps(p + m + j, _mm256_fmadd_ps(wbd, d1, b1));
            _mm256_storeu_ps(p + 3 * m + j, _mm256_fnmadd_ps(wbd, d1, b1));
        }
    }
}

// Spans below 8 do not fill a vector; they run scalar, with the processor's
// own fused multiply-add instead of a library call.
[[gnu::target("avx2,fma")]] void VectorStages(float* left, float* right, int32 pairs, int32 first) {
    int32 m = first;
    for (; m < pairs && m < 8; m *= 2)
        ScalarStage(left, right, pairs, m, StageWeights(m));
    for (; 2 * m < pairs && 2 * m <= kTabledSpan; m *= 4) {
        VectorChannelTwoStages(left, pairs, m, StageWeights(m), StageWeights(2 * m));
        VectorChannelTwoStages(right, pairs, m, StageWeights(m), StageWeights(2 * m));
    }
    for (; m < pairs && m <= kTabledSpan; m *= 2) {
        VectorChannelStage(left, pairs, m, StageWeights(m));
        VectorChannelStage(right, pairs, m, StageWeights(m));
    }
}

bool HaveVectorKernel() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}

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
    const __m256i pair = _mm256_setr_epi32(words[at[0]], words[at[1]], words[at[2]], words[at[3]],
                                           words[at[4]], words[at[5]], words[at[6]], words[at[7]]);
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

// One butterfly of whole vectors: (a, b) becomes (fma(w, b, a), fma(-w, b, a)).
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void VectorButterfly(__m256& a, __m256& b, __m256 w) {
    const __m256 top = _mm256_fmadd_ps(w, b, a);
    b = _mm256_fnmadd_ps(w, b, a);
    a = top;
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

// Answers the span of the first stage left to run: 8, or 32 when there were
// four blocks of eight to a group and the stages 8 and 16 ran here too.
[[gnu::target("avx2,fma")]] int32 VectorLoad(const int16* samples, int32 pairs, float scale, float* left,
                                             float* right) {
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
    const float* w16 = StageWeights(16);
    const __m256 w8 = _mm256_loadu_ps(StageWeights(8)), w16a = _mm256_loadu_ps(w16),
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
#endif

} // namespace

float ButterflyWeight(int32 j, int32 m) {
    // pi_f * j has at most 24 + 29 significant bits and m is a power of two,
    // so the angle is exact in double.
    const double angle = static_cast<double>(std::numbers::pi_v<float>) * j / m;
    return static_cast<float>(std::cos(angle));
}

void PrepareButterflyWeights() {
    StageWeights(1);
#ifdef VX_HAVE_VECTOR_KERNEL
    TheFirstWeights();
#endif
}

int32 LoadWithFirstStages(const int16* samples, int32 pairs, float scale, float* left, float* right,
                          ButterflyKernel kernel) {
#ifdef VX_HAVE_VECTOR_KERNEL
    if (kernel != ButterflyKernel::Fastest || pairs < 8 || !HaveVectorKernel())
        return 0;
    return VectorLoad(samples, pairs, scale, left, right);
#else
    (void)samples, (void)pairs, (void)scale, (void)left, (void)right, (void)kernel;
    return 0;
#endif
}

void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel, int32 first) {
#ifdef VX_HAVE_VECTOR_KERNEL
    if (kernel == ButterflyKernel::Fastest && HaveVectorKernel())
        VectorStages(left, right, pairs, first);
    else
        PortableStages(left, right, pairs, first);
#else
    (void)kernel;
    PortableStages(left, right, pairs, first);
#endif
    for (int32 m = std::max(first, 2 * kTabledSpan); m < pairs; m *= 2)
        ComputedWeightStage(left, right, pairs, m);
}
