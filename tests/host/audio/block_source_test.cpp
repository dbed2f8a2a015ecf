/*
 * Cuts numbered sounds into fixed-size blocks and checks block counts, contents and refusals. A
 * source is filled in by Make, which returns false with a reason when the block size or the sample
 * rate will not do. Because each frame carries its own number, a shifted, repeated or missing
 * frame shows up as a wrong value.
 */
#include "host/audio/block_source.h"

#include <gtest/gtest.h>

namespace vxplay {
namespace {

// Frame i holds (i + 1, -(i + 1)), so every frame and side can be told apart
// from the silence of the padding.
DecodedAudio Numbered(int64 frames, int32 rate = 44100) {
    DecodedAudio audio;
    audio.sampleRate = rate;
    for (int64 i = 0; i < frames; i++) {
        audio.samples.push_back(int16(i + 1));
        audio.samples.push_back(int16(-(i + 1)));
    }
    return audio;
}

TEST(BlockSource, BlockSizesMustBePowersOfTwoInRange) {
    for (int64 good : {1, 2, 4, 256, 1024, 65536}) {
        EXPECT_EQ(CheckBlockFrames(good), "") << good;
        BlockSource source;
        std::string error;
        EXPECT_TRUE(BlockSource::Make(Numbered(3), good, source, error)) << good;
    }
    for (int64 bad : {0, -4, 3, 6, 1000, 1023, 65537, 131072}) {
        // The message must quote the rejected number, and Make must pass on the same text, so both
        // go through one rule.
        std::string reason = CheckBlockFrames(bad);
        EXPECT_NE(reason.find(std::to_string(bad)), std::string::npos) << bad << ": " << reason;
        BlockSource source;
        std::string error;
        EXPECT_FALSE(BlockSource::Make(Numbered(3), bad, source, error)) << bad;
        EXPECT_EQ(error, reason);
    }
}

TEST(BlockSource, SoundWithoutARateIsRefused) {
    BlockSource source;
    std::string error;
    // The block size of 4 is valid, so only the zero rate can cause the refusal.
    EXPECT_FALSE(BlockSource::Make(Numbered(8, 0), 4, source, error));
    EXPECT_NE(error, "");
}

TEST(BlockSource, CutsConsecutiveBlocksAndPadsTheLastWithSilence) {
    struct CutCase {
        int64 frames;
        int64 framesPerBlock;
        int64 blocks;
    };
    // The block count is frames / framesPerBlock rounded up: 5000 frames in blocks of 1024 make 5,
    // the last with 904 frames of sound and 120 of silence. No frames make no blocks.
    const CutCase cases[] = {
        {0, 4, 0},  {1, 1, 1},    {8, 4, 2},       {9, 4, 3},
        {10, 4, 3}, {1, 1024, 1}, {4096, 1024, 4}, {5000, 1024, 5},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames in blocks of " << c.framesPerBlock);
        BlockSource source;
        std::string error;
        ASSERT_TRUE(BlockSource::Make(Numbered(c.frames, 22050), c.framesPerBlock, source, error));
        EXPECT_EQ(source.BlockCount(), c.blocks);
        EXPECT_EQ(source.FrameCount(), c.frames);
        EXPECT_EQ(source.SampleRate(), 22050);
        EXPECT_EQ(source.ValuesPerBlock(), 2 * c.framesPerBlock);
        EXPECT_EQ(int64(source.Sound().size()), 2 * c.frames);
        for (int64 block = 0; block < c.blocks; block++) {
            std::span<const int16> values = source.Block(block);
            ASSERT_EQ(int64(values.size()), 2 * c.framesPerBlock);
            for (int64 k = 0; k < c.framesPerBlock; k++) {
                int64 frame = block * c.framesPerBlock + k;
                int16 expected = frame < c.frames ? int16(frame + 1) : 0;
                ASSERT_EQ(values[2 * k], expected) << "block " << block << " frame " << k;
                ASSERT_EQ(values[2 * k + 1], -expected) << "block " << block << " frame " << k;
            }
        }
        // An index outside 0 to BlockCount() - 1 gives an empty span, while a valid one gives a
        // full block even at the end.
        EXPECT_TRUE(source.Block(c.blocks).empty());
        EXPECT_TRUE(source.Block(-1).empty());
    }
}

} // namespace
} // namespace vxplay
