#include "engine/frame_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Values where truncation and clamping decide: around every multiple of
// 1/32767 near the ends and the middle, past full scale, tiny and huge ones.
std::vector<float> EdgeValues() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 1.0f + 1e-7f,
                                 -1.0f - 1e-7f,
                                 2.0f,
                                 -2.0f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (int step : {0, 1, 2, 16383, 16384, 32765, 32766, 32767}) {
        const float exact = float(step) / 32767.0f;
        for (float v : {exact, std::nextafter(exact, 0.0f), std::nextafter(exact, 2.0f)}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

// Random values over many magnitudes, then the edge values, at pair counts
// that leave every remainder of the vector step.
TEST(FrameValuesTest, VectorKernelGivesTheScalarBits) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-30, 3);
    const std::vector<float> edges = EdgeValues();
    for (int32 pairs : {0, 1, 3, 4, 5, 7, 8, 9, 64, 1023, 16384}) {
        std::vector<float> left(size_t(pairs) + edges.size()), right(left.size());
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = std::ldexp(mantissa(rng), exponent(rng));
            right[i] = std::ldexp(mantissa(rng), exponent(rng));
        }
        std::copy(edges.begin(), edges.end(), left.begin() + pairs);
        std::copy(edges.rbegin(), edges.rend(), right.begin() + pairs);
        const int32 all = int32(left.size());
        // One guard value past the end on each side of the call.
        std::vector<int16> fast(2 * size_t(all) + 1, 0x5A5A), scalar(fast.size(), 0x5A5A);
        WriteFrameValues(left.data(), right.data(), all, fast.data(), FrameValueKernel::Fastest);
        WriteFrameValues(left.data(), right.data(), all, scalar.data(), FrameValueKernel::Scalar);
        ASSERT_EQ(fast, scalar) << pairs << " pairs";
        EXPECT_EQ(fast.back(), 0x5A5A) << "wrote past the frame";
        for (int32 k = 0; k < all; ++k) {
            const double expected = std::clamp(std::trunc(double(left[k]) * 32767.0), -32767.0, 32767.0);
            ASSERT_EQ(scalar[2 * size_t(k)], int16(expected)) << "left value " << left[k];
        }
    }
}

} // namespace
