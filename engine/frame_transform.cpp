#include "engine/frame_transform.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/butterfly_stages.h"
#include "engine/frame_values.h"

namespace {

constexpr float kFullScale = 32767.0f;

} // namespace

int32 SpectrumPairCount(int32 count) {
    return count > 0 ? count / 2 : 0;
}

int32 SpectrumTransformPairs(int32 count) {
    return static_cast<int32>(std::bit_floor(static_cast<uint32>(SpectrumPairCount(count))));
}

void PrepareSpectrumTransform() {
    PrepareButterflyWeights();
}

void TransformSpectrum(const int16* samples, int32 count, float* left, float* right) {
    const int32 pairs = SpectrumTransformPairs(count);
    if (pairs == 0)
        return;
    const float scale = std::sqrt(1.0f / static_cast<float>(pairs));
    if (const int32 next =
            LoadWithFirstStages(samples, pairs, scale, left, right, ButterflyKernel::Fastest)) {
        RunButterflyStages(left, right, pairs, ButterflyKernel::Fastest, next);
        return;
    }

    // Each value goes straight to the bit-reversed position of its index,
    // scaled on the way; j counts in reversed bit order.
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
    RunButterflyStages(left, right, pairs, ButterflyKernel::Fastest);
}

void FillSpectrumFrame(const float* left, const float* right, int32 count, int16* frame) {
    if (count <= 0)
        return;
    const int32 pairs = SpectrumTransformPairs(count);
    WriteFrameValues(left, right, pairs, frame, FrameValueKernel::Fastest);
    std::fill(frame + 2 * pairs, frame + count, int16{0});
}
