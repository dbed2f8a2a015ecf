#include "engine/frame_transform.h"

#include <algorithm>
#include <bit>

#include "engine/butterfly_stages.h"
#include "engine/frame_values.h"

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
    if (pairs > 0)
        TransformPairs(samples, pairs, left, right, ButterflyKernel::Fastest);
}

void FillSpectrumFrame(const float* left, const float* right, int32 count, int16* frame) {
    if (count <= 0)
        return;
    const int32 pairs = SpectrumTransformPairs(count);
    WriteFrameValues(left, right, pairs, frame, FrameValueKernel::Fastest);
    std::fill(frame + 2 * pairs, frame + count, int16{0});
}
