#include "engine/butterfly_stages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/butterfly_scalar.h"
#include "engine/butterfly_vector.h"

namespace {

// Each value goes straight to the bit-reversed position of its index, scaled
// on the way; j counts in reversed bit order.
void ScalarLoad(const int16* samples, int32 pairs, float scale, float* left, float* right) {
    constexpr float kFullScale = 32767.0f;
    int32 j = 0;
    for (int32 i = 0; i < pairs; ++i) {
        const float l = static_cast<float>(samples[2 * i]) / kFullScale;
        const float r = static_cast<float>(samples[2 * i + 1]) / kFullScale;
        left[j] = l * scale;
        right[j] = r * scale;
        int32 k = pairs / 2;
        while (k > 0 && j >= k) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

// A stage beyond the table: one cosine per weight, shared by all its blocks.
void ComputedWeightStage(float* left, float* right, int32 pairs, int32 m) {
    for (int32 j = 0; j < m; ++j) {
        const float w = ButterflyWeight(j, m);
        for (int32 a = j; a < pairs; a += 2 * m) {
            ScalarButterfly(left, a, a + m, w);
            ScalarButterfly(right, a, a + m, w);
        }
    }
}

void ComputedWeightStages(float* left, float* right, int32 pairs, int32 first) {
    for (int32 m = std::max(first, 2 * kTabledSpan); m < pairs; m *= 2)
        ComputedWeightStage(left, right, pairs, m);
}

void PortableStages(float* left, float* right, int32 pairs, int32 first) {
    const float* weights = WeightTable();
    for (int32 m = first; m < pairs && m <= kTabledSpan; m *= 2)
        ScalarStage(left, right, pairs, m, weights + m);
}

bool UseVectorKernel(ButterflyKernel kernel) {
#ifdef VX_HAVE_VECTOR_KERNEL
    return kernel == ButterflyKernel::Fastest && HaveVectorKernel();
#else
    (void)kernel;
    return false;
#endif
}

// sqrt(1 / pairs) rounded to float for every power of two, computed once:
// the division and the root would otherwise hold up the start of every block.
struct LoadScales {
    float scales[32];
    LoadScales() {
        for (int32 k = 0; k < 32; ++k)
            scales[k] = std::sqrt(1.0f / std::ldexp(1.0f, k)); // 2^k as float, as pairs converts
    }
};

float LoadScale(int32 pairs) {
    static const LoadScales table;
    return table.scales[std::countr_zero(static_cast<uint32>(pairs)) & 31];
}

} // namespace

void PrepareButterflyWeights() {
    WeightTable();
    LoadScale(1);
}

void TransformPairs(const int16* samples, int32 pairs, float* left, float* right, ButterflyKernel kernel) {
    const float scale = LoadScale(pairs);
#ifdef VX_HAVE_VECTOR_KERNEL
    if (pairs >= 8 && UseVectorKernel(kernel)) {
        VectorTransform(samples, pairs, scale, left, right);
        if (pairs > 2 * kTabledSpan)
            ComputedWeightStages(left, right, pairs, 1);
        return;
    }
#endif
    ScalarLoad(samples, pairs, scale, left, right);
    RunButterflyStages(left, right, pairs, kernel);
}

void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel, int32 first) {
#ifdef VX_HAVE_VECTOR_KERNEL
    if (UseVectorKernel(kernel))
        VectorStages(left, right, pairs, first);
    else
        PortableStages(left, right, pairs, first);
#else
    PortableStages(left, right, pairs, first);
#endif
    ComputedWeightStages(left, right, pairs, first);
}
