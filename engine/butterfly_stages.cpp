#include "engine/butterfly_stages.h"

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

void PortableStages(float* left, float* right, int32 pairs) {
    for (int32 m = 1; m < pairs && m <= kTabledSpan; m *= 2)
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

// Spans below 8 do not fill a vector; they run scalar, with the processor's
// own fused multiply-add instead of a library call.
[[gnu::target("avx2,fma")]] void VectorStages(float* left, float* right, int32 pairs) {
    int32 m = 1;
    for (; m < pairs && m < 8; m *= 2)
        ScalarStage(left, right, pairs, m, StageWeights(m));
    for (; m < pairs && m <= kTabledSpan; m *= 2) {
        VectorChannelStage(left, pairs, m, StageWeights(m));
        VectorChannelStage(right, pairs, m, StageWeights(m));
    }
}

bool HaveVectorKernel() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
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
}

void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel) {
#ifdef VX_HAVE_VECTOR_KERNEL
    if (kernel == ButterflyKernel::Fastest && HaveVectorKernel())
        VectorStages(left, right, pairs);
    else
        PortableStages(left, right, pairs);
#else
    (void)kernel;
    PortableStages(left, right, pairs);
#endif
    for (int32 m = 2 * kTabledSpan; m < pairs; m *= 2)
        ComputedWeightStage(left, right, pairs, m);
}
