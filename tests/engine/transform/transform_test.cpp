#include "engine/frame_transform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/engine/transform/reference_transform.h"
#include "tests/engine/transform/test_support.h"

namespace {

// A value the transform never stores, to show which entries it left alone.
const float kUntouched = std::bit_cast<float>(uint32_t{0x7fc0dead});

struct Transformed {
    std::vector<float> left, right; // SpectrumPairCount(count) entries each, as the engine allocates
    std::vector<int16> frame;       // count entries
};

// Patterns for the largest block of these tests, copied rather than filled:
// thousands of blocks run under the sanitizers.
constexpr size_t kMostValues = 2 * 4096 + 1;
const std::vector<float>& UntouchedFloats() {
    static const std::vector<float> pattern(kMostValues, kUntouched);
    return pattern;
}
const std::vector<int16>& Int16Pattern(int16 value) {
    static const std::vector<int16> zeros(kMostValues, 0);
    static const std::vector<int16> fives(kMostValues, 0x5555);
    return value == 0 ? zeros : fives;
}

// Runs the transform the way the engine does, on arrays of exactly the sizes
// it allocates, so that the address sanitizer sees any stray access.
Transformed RunTransform(const std::vector<int16>& block) {
    const int32 count = static_cast<int32>(block.size());
    const size_t pairs = SpectrumPairCount(count);
    Transformed out;
    out.left.assign(UntouchedFloats().begin(), UntouchedFloats().begin() + pairs);
    out.right.assign(UntouchedFloats().begin(), UntouchedFloats().begin() + pairs);
    out.frame.assign(Int16Pattern(0x5555).begin(), Int16Pattern(0x5555).begin() + block.size());
    TransformSpectrum(block.data(), count, out.left.data(), out.right.data());
    FillSpectrumFrame(out.left.data(), out.right.data(), count, out.frame.data());
    return out;
}

// memcmp that accepts the null data of empty vectors.
bool SameMemory(const void* a, const void* b, size_t bytes) {
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

// Compares the transform of `block` with `want`. want.frame may stop short of
// the block: the frame values past it must be 0.
::testing::AssertionResult Matches(const std::vector<int16>& block, const ReferenceSpectrum& want) {
    const Transformed got = RunTransform(block);
    const size_t pairs = want.left.size();
    if (!SameMemory(got.left.data(), want.left.data(), pairs * sizeof(float)))
        return SameBits(got.left.data(), want.left) << " (left, " << block.size() << " values)";
    if (!SameMemory(got.right.data(), want.right.data(), pairs * sizeof(float)))
        return SameBits(got.right.data(), want.right) << " (right, " << block.size() << " values)";
    const size_t rest = got.left.size() - pairs;
    if (!SameMemory(got.left.data() + pairs, UntouchedFloats().data(), rest * sizeof(float)) ||
        !SameMemory(got.right.data() + pairs, UntouchedFloats().data(), rest * sizeof(float)))
        return ::testing::AssertionFailure()
               << "working entries past the " << pairs << " transformed pairs written";
    const size_t given = want.frame.size();
    if (!SameMemory(got.frame.data(), want.frame.data(), given * sizeof(int16)) ||
        !SameMemory(got.frame.data() + given, Int16Pattern(0).data(),
                    (block.size() - given) * sizeof(int16))) {
        size_t i = 0;
        while (got.frame[i] == (i < given ? want.frame[i] : 0))
            ++i;
        return ::testing::AssertionFailure()
               << "frame value " << i << " of " << block.size() << " is " << got.frame[i] << ", expected "
               << (i < given ? want.frame[i] : 0);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesReference(const std::vector<int16>& block) {
    return Matches(block, ReferenceTransform(block));
}

// Runs first, while the weight table may still be empty: transforms on
// several threads at once must neither race nor differ from one thread's.
TEST(SpectrumTransformTest, TransformsOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kBlocks = 4;
    std::mt19937 rng(7);
    std::vector<std::vector<int16>> blocks;
    for (int i = 0; i < kThreads * kBlocks; ++i)
        blocks.push_back(RandomSamples(rng, 2 * 1024, 32767));

    std::vector<Transformed> results(blocks.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int b = t * kBlocks; b < (t + 1) * kBlocks; ++b)
                results[b] = RunTransform(blocks[b]);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (size_t b = 0; b < blocks.size(); ++b) {
        const ReferenceSpectrum want = ReferenceTransform(blocks[b]);
        EXPECT_TRUE(SameBits(results[b].left.data(), want.left)) << "block " << b;
        EXPECT_EQ(results[b].frame, want.frame) << "block " << b;
    }
}

TEST(SpectrumTransformTest, PairCounts) {
    struct Case {
        int32 count, pairs, transformed;
    };
    const Case cases[] = {
        {INT32_MIN, 0, 0},
        {-7, 0, 0},
        {0, 0, 0},
        {1, 0, 0},
        {2, 1, 1},
        {3, 1, 1},
        {6, 3, 2},
        {8, 4, 4},
        {4094, 2047, 1024},
        {8194, 4097, 4096},
        {INT32_MAX, 1073741823, 536870912},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpectrumPairCount(c.count), c.pairs) << c.count;
        EXPECT_EQ(SpectrumTransformPairs(c.count), c.transformed) << c.count;
    }
}

// Blocks small enough to follow by hand.
TEST(SpectrumTransformTest, SmallBlocks) {
    struct Case {
        const char* what;
        std::vector<int16> block;
        std::vector<int16> frame;
    };
    const Case cases[] = {
        {"worked example",
         {32767, 0, 0, 32767, 0, 0, 0, 0},
         {16383, 16383, 16383, 0, 16383, -16383, 16383, 0}},
        {"lowest sample is clamped to -32767", {-32768, 32767}, {-32767, 32767}},
        {"silence", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // The level of every pair adds up in the first bin: 2 x 32767 is clamped.
        {"full scale",
         {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},
         {32767, 32767, 0, 0, 0, 0, 0, 0}},
        {"lowest full scale",
         {-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768},
         {-32767, -32767, 0, 0, 0, 0, 0, 0}},
        {"unpaired last value", {32767, -32767, 12345}, {32767, -32767, 0}},
        {"one value, no pair", {1234}, {0}},
        // Three pairs: the first two are transformed with scale sqrt(1/2).
        {"pairs short of a power of two",
         {32767, 0, 0, 32767, 1000, 1000},
         {23169, 23169, 23169, -23169, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunTransform(c.block).frame, c.frame) << c.what;
        EXPECT_TRUE(MatchesReference(c.block)) << c.what;
    }
}

TEST(SpectrumTransformTest, WorkedExampleWorkingValues) {
    const Transformed out = RunTransform({32767, 0, 0, 32767, 0, 0, 0, 0});
    EXPECT_EQ(out.left, std::vector<float>(4, 0.5f));
    EXPECT_EQ(out.right[0], 0.5f);
    EXPECT_EQ(out.right[2], -0.5f);
    // Half the weight cos(pi_f / 2), which is not 0 because pi_f exceeds pi.
    EXPECT_NEAR(out.right[1], -2.1855694e-8, 1e-14);
    EXPECT_EQ(out.right[3], -out.right[1]);
}

TEST(SpectrumTransformTest, EmptyAndNegativeCountsTouchNothing) {
    for (int32 count : {0, -1, -8, INT32_MIN}) {
        TransformSpectrum(nullptr, count, nullptr, nullptr);
        FillSpectrumFrame(nullptr, nullptr, count, nullptr);
    }
    // A lone value has no pair to transform but still gets its frame slot.
    const int16 lone = 999;
    int16 frame = 1;
    TransformSpectrum(&lone, 1, nullptr, nullptr);
    FillSpectrumFrame(nullptr, nullptr, 1, &frame);
    EXPECT_EQ(frame, 0);
}

// Every pair count from 1 to 4096 on random blocks of three loudness levels
// (full scale clamps often, the quiet ones rarely). The pairs past the largest
// power of two p do not enter the transform, so every count in [p, 2p) is the
// start of one of three long blocks whose first p pairs have a reference; the
// rest of each block is loud noise that must leave no trace.
TEST(SpectrumTransformTest, EveryPairCountMatchesReference) {
    const int kAmplitudes[] = {32767, 3000, 40};
    std::mt19937 rng(20240617);
    for (size_t p = 1; p <= 4096; p *= 2) {
        std::vector<std::vector<int16>> longs;
        std::vector<ReferenceSpectrum> references;
        for (int amplitude : kAmplitudes) {
            const std::vector<int16> head = RandomSamples(rng, 2 * p, amplitude);
            references.push_back(ReferenceTransform(head));
            ASSERT_TRUE(Matches(head, references.back())) << p << " pairs";
            const std::vector<int16> tail = RandomSamples(rng, 2 * p + 1, 32767);
            longs.push_back(head);
            longs.back().insert(longs.back().end(), tail.begin(), tail.end());
        }
        for (size_t pairs = p; pairs < 2 * p && pairs <= 4096; ++pairs) {
            const size_t count = 2 * pairs + (pairs % 2); // odd counts too
            const std::vector<int16>& source = longs[pairs % longs.size()];
            const std::vector<int16> block(source.begin(), source.begin() + count); // exact size
            ASSERT_TRUE(Matches(block, references[pairs % longs.size()]))
                << pairs << " pairs, " << count << " values";
        }
    }
}

// Every 16-bit sample value, in both channels and at every position of a
// block of eight pairs, loads to the same bits as the reference's division.
TEST(SpectrumTransformTest, EverySampleValueLoadsExactly) {
    std::vector<int16> block(16);
    for (int32 first = -32768; first <= 32767; first += 16) {
        for (int32 i = 0; i < 16; ++i)
            block[i] = static_cast<int16>(first + ((i * 7) & 15)); // every value once, shuffled
        ASSERT_TRUE(MatchesReference(block)) << "values from " << first;
    }
}

// Extreme blocks: no frame value is -32768, so every value can be negated.
TEST(SpectrumTransformTest, ExtremeBlocksStayInRange) {
    std::vector<int16> alternating(2 * 4096);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = (i / 2) % 2 ? -32768 : 32767;
    std::vector<int16> lowest(2 * 4096, -32768);
    std::vector<int16> highest(2 * 4096, 32767);
    for (const std::vector<int16>* block : {&alternating, &lowest, &highest}) {
        EXPECT_TRUE(MatchesReference(*block));
        const std::vector<int16> frame = RunTransform(*block).frame;
        EXPECT_GE(*std::min_element(frame.begin(), frame.end()), -32767);
    }
    EXPECT_EQ(RunTransform(lowest).frame[0], -32767);
    EXPECT_EQ(RunTransform(highest).frame[0], 32767);
}

// The host's samples need not start on a 4-byte boundary, nor the working
// arrays on a vector's: a block one value into its buffer, transformed into
// arrays one float into theirs, gives the reference's bits (the undefined-
// behaviour sanitizer checks each access's alignment).
TEST(SpectrumTransformTest, BlocksAndArraysAtAnyAddress) {
    std::mt19937 rng(31);
    for (int32 pairs : {8, 16, 32, 64, 128, 4096}) {
        const std::vector<int16> block = RandomSamples(rng, 2 * static_cast<size_t>(pairs), 32767);
        std::vector<int16> shifted(block.size() + 1);
        std::copy(block.begin(), block.end(), shifted.begin() + 1);
        std::vector<float> left(pairs + 1), right(pairs + 1);
        TransformSpectrum(shifted.data() + 1, 2 * pairs, left.data() + 1, right.data() + 1);
        const ReferenceSpectrum want = ReferenceTransform(block);
        EXPECT_TRUE(SameBits(left.data() + 1, want.left)) << pairs << " pairs";
        EXPECT_TRUE(SameBits(right.data() + 1, want.right)) << pairs << " pairs";
    }
}

} // namespace
