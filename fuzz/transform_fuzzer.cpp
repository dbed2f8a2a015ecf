// The engine's transform on any block (any length, odd included) against the
// tests' independent reference: the frames must agree to the bit.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/frame_transform.h"
#include "fuzz/fuzz_check.h"
#include "tests/engine/transform/reference_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 2^14 values keep a run quick; the network is the same at every size.
    const size_t count = std::min<size_t>(size / 2, 1 << 14);
    std::vector<int16> block(count);
    if (count > 0)
        memcpy(block.data(), data, count * sizeof(int16));

    const int32 values = int32(count);
    std::vector<float> left(std::max<int32>(SpectrumPairCount(values), 1));
    std::vector<float> right(left.size());
    std::vector<int16> frame(std::max<size_t>(count, 1), int16(0x5a5a));
    TransformSpectrum(block.data(), values, left.data(), right.data());
    FillSpectrumFrame(left.data(), right.data(), values, frame.data());

    const ReferenceSpectrum reference = ReferenceTransform(block);
    for (size_t i = 0; i < count; i++)
        FUZZ_CHECK(frame[i] == reference.frame[i], "value %zu of %zu: %d, reference %d", i, count,
                   int(frame[i]), int(reference.frame[i]));
    return 0;
}
