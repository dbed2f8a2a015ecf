// Helpers shared by the transform tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/support/SupportDefs.h"

inline std::string Describe(float value) {
    std::ostringstream text;
    text << value << " (" << std::hexfloat << value << ")";
    return text.str();
}

// Floats compared by their bits: the transform is fixed to the bit, and a
// tolerance would hide a wrong rounding.
inline ::testing::AssertionResult SameBits(const float* got, const std::vector<float>& want) {
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::bit_cast<uint32_t>(got[i]) != std::bit_cast<uint32_t>(want[i]))
            return ::testing::AssertionFailure() << "first difference at " << i << ": " << Describe(got[i])
                                                 << ", expected " << Describe(want[i]);
    }
    return ::testing::AssertionSuccess();
}

// The position of `index` with its low `bits` bits reversed.
inline size_t ReversedIndex(size_t index, int bits) {
    size_t reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((index >> b) & 1u) << (bits - 1 - b);
    return reversed;
}

inline std::vector<int16> RandomSamples(std::mt19937& rng, size_t count, int amplitude) {
    std::uniform_int_distribution<int> value(-amplitude - 1, amplitude);
    std::vector<int16> samples(count);
    for (int16& s : samples)
        s = static_cast<int16>(std::max(value(rng), -32768));
    return samples;
}
