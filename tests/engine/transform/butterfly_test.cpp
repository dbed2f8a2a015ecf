#include "engine/butterfly_stages.h"

#include <cmath>

#include "tests/engine/transform/reference_transform.h"
#include "tests/engine/transform/test_support.h"

namespace {

const ButterflyKernel kKernels[] = {ButterflyKernel::Fastest, ButterflyKernel::Portable};

const char* Name(ButterflyKernel kernel) {
    return kernel == ButterflyKernel::Fastest ? "fastest" : "portable";
}

// Floats over a wide range of magnitudes, so that sums meet addends far
// smaller than themselves and the rounding of each output matters.
std::vector<float> RandomFloats(std::mt19937& rng, size_t size) {
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-40, 12);
    std::bernoulli_distribution negative(0.5);
    std::vector<float> values(size);
    for (float& v : values)
        v = std::ldexp(mantissa(rng), exponent(rng)) * (negative(rng) ? -1.0f : 1.0f);
    return values;
}

std::vector<float> BitReversed(const std::vector<float>& natural) {
    const int bits = std::countr_zero(natural.size());
    std::vector<float> reversed(natural.size());
    for (size_t i = 0; i < natural.size(); ++i)
        reversed[ReversedIndex(i, bits)] = natural[i];
    return reversed;
}

// Both kernels against the recursive network, on arbitrary values rather than
// loaded samples; 32768 pairs reach the stages past the weight table.
TEST(ButterflyStagesTest, KernelsMatchReferenceNetwork) {
    std::mt19937 rng(11);
    for (size_t pairs = 1; pairs <= 32768; pairs *= 2) {
        if (pairs == 8192)
            pairs = 32768;
        const std::vector<float> left = RandomFloats(rng, pairs);
        const std::vector<float> right = RandomFloats(rng, pairs);
        const std::vector<float> want_left = ReferenceNetwork(left);
        const std::vector<float> want_right = ReferenceNetwork(right);
        for (ButterflyKernel kernel : kKernels) {
            std::vector<float> l = BitReversed(left);
            std::vector<float> r = BitReversed(right);
            RunButterflyStages(l.data(), r.data(), static_cast<int32>(pairs), kernel);
            EXPECT_TRUE(SameBits(l.data(), want_left)) << Name(kernel) << ", " << pairs << " pairs";
            EXPECT_TRUE(SameBits(r.data(), want_right)) << Name(kernel) << ", " << pairs << " pairs";
        }
    }
}

// A block whose last stage computes top + w * bottom for top = 24.75 and, after
// the earlier stages, the same bottom everywhere. For weight 899 of span 2048
// that sum, formed in double, lands exactly halfway between two floats (found
// by search), so rounding it again to float gives the wrong neighbour: only a
// single rounding gets it right.
TEST(ButterflyStagesTest, EachOutputIsRoundedOnce) {
    constexpr int32 kPairs = 4096;
    constexpr int32 kSpan = kPairs / 2;
    constexpr int32 kWeight = 899;
    const float top = 24.75f;
    const float bottom = std::bit_cast<float>(uint32_t{0x3f284933}); // 0x1.509266p-1

    std::vector<float> natural(kPairs, 0.0f);
    natural[0] = top;    // the even half transforms to top everywhere,
    natural[1] = bottom; // the odd half to bottom everywhere
    const std::vector<float> want = ReferenceNetwork(natural);

    const double w = ButterflyWeight(kWeight, kSpan);
    const float twice_rounded_sum = static_cast<float>(top + w * bottom);
    const float twice_rounded_difference = static_cast<float>(top - w * bottom);
    ASSERT_NE(want[kWeight], twice_rounded_sum);
    ASSERT_NE(want[kWeight + kSpan], twice_rounded_difference);

    for (ButterflyKernel kernel : kKernels) {
        std::vector<float> l = BitReversed(natural);
        std::vector<float> r = BitReversed(natural);
        RunButterflyStages(l.data(), r.data(), kPairs, kernel);
        EXPECT_TRUE(SameBits(l.data(), want)) << Name(kernel);
        EXPECT_TRUE(SameBits(r.data(), want)) << Name(kernel);
    }
}

// The whole transform from samples with each kernel, at every size up to
// 32768 pairs: the vector kernel loads 64 pairs and more in tiles (their rows
// and columns pairs / 8 apart), runs blocks of 2048 pairs in the cache before
// their last stages, and carries a power-of-two scale in its divisor.
TEST(ButterflyStagesTest, TransformPairsMatchesReferenceWithEitherKernel) {
    std::mt19937 rng(23);
    for (int32 pairs = 1; pairs <= 32768; pairs *= 2) {
        const std::vector<int16> block = RandomSamples(rng, 2 * static_cast<size_t>(pairs), 32767);
        const ReferenceSpectrum want = ReferenceTransform(block);
        for (ButterflyKernel kernel : kKernels) {
            std::vector<float> l(pairs), r(pairs);
            TransformPairs(block.data(), pairs, l.data(), r.data(), kernel);
            EXPECT_TRUE(SameBits(l.data(), want.left)) << Name(kernel) << ", " << pairs << " pairs";
            EXPECT_TRUE(SameBits(r.data(), want.right)) << Name(kernel) << ", " << pairs << " pairs";
        }
    }
}

// Every 16-bit sample value in both channels through the tiled load, with a
// power-of-two scale (64 pairs, all in registers, and 4096) and without
// (2048), against the portable kernel's division.
TEST(ButterflyStagesTest, EverySampleValueLoadsAlikeInTiles) {
    for (int32 pairs : {64, 2048, 4096}) {
        const int32 values = 2 * pairs;
        std::vector<int16> block(values);
        for (int32 shift = 0; shift < 2; ++shift) { // each value once on the left, once on the right
            for (int32 first = 0; first < 65536; first += values) {
                for (int32 i = 0; i < values; ++i)
                    block[i] = static_cast<int16>((first + (i + shift) % values) - 32768);
                std::vector<float> fast_l(pairs), fast_r(pairs), portable_l(pairs), portable_r(pairs);
                TransformPairs(block.data(), pairs, fast_l.data(), fast_r.data(), ButterflyKernel::Fastest);
                TransformPairs(block.data(), pairs, portable_l.data(), portable_r.data(),
                               ButterflyKernel::Portable);
                ASSERT_TRUE(SameBits(fast_l.data(), portable_l)) << pairs << " pairs from " << first;
                ASSERT_TRUE(SameBits(fast_r.data(), portable_r)) << pairs << " pairs from " << first;
            }
        }
    }
}

} // namespace
