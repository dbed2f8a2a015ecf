/*
 * Drives the pacer through whole files, stretches, pauses and device failures, and checks which
 * block it hands out and at what time. Begin sets the sound going, and NextBlock is then called
 * repeatedly until it returns kNoMoreBlocks. Except in the test that needs a real wait, time comes
 * from a manual clock that a wait moves straight to its deadline, so exact microseconds can be
 * compared. The fake output reads the same clock, which lets one set of tests run for both device
 * and clock pacing.
 */
#include "host/audio/pacer.h"

#include "host/audio/block_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/host/audio/pacer_fakes.h"

namespace vxplay {
namespace {

using testing::FakeOutput;
using testing::ManualClock;

// The samples are a constant because these tests look at block numbers and times, not at sound.
BlockSource MakeSource(int64 frames, int64 framesPerBlock, int32 rate) {
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.samples.assign(size_t(frames) * 2, 7);
    BlockSource source;
    std::string error;
    EXPECT_TRUE(BlockSource::Make(std::move(audio), framesPerBlock, source, error)) << error;
    return source;
}

// The first microsecond at which `frame` has been heard, counted from the start.
bigtime_t DueTime(int64 frame, int32 rate) {
    // Rounds up, because FakeOutput rounds the frames played down and a frame counts only once its
    // full time has passed. Frame 1024 at 44100 Hz falls at 23219.95 microseconds, so it is due at
    // 23220.
    return (frame * 1000000 + rate - 1) / rate;
}

class PacerTest : public ::testing::Test {
protected:
    // The pacer works with the fixture's own clock, output and notice list, so it must not outlive
    // the fixture. Tests keep it as a local variable.
    Pacer MakePacer(PacingMode mode) {
        return Pacer(mode, fClock, &fOutput, [this](const std::string& line) { fNotices.push_back(line); });
    }

    // Must come before fOutput, which is initialised with a reference to it.
    ManualClock fClock;
    FakeOutput fOutput{fClock};
    std::vector<std::string> fNotices;
};

// The cases that hold alike for pacing by the device and by the clock.
class PacedModeTest : public PacerTest, public ::testing::WithParamInterface<PacingMode> {};

TEST_F(PacerTest, NextBlockBeforeAnyFileHasNothingToHand) {
    Pacer pacer = MakePacer(PacingMode::kNoAudio);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
}

TEST_F(PacerTest, FastHandsEveryBlockInOrderWithoutWaiting) {
    // One frame beyond ten full blocks makes an eleventh block, so the padded tail has to be
    // handed out too.
    BlockSource source = MakeSource(10 * 256 + 1, 256, 44100);
    Pacer pacer = MakePacer(PacingMode::kFast);
    bigtime_t start = fClock.Now();
    pacer.Begin(source);
    for (int64 expected = 0; expected < 11; expected++)
        ASSERT_EQ(pacer.NextBlock(), expected);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    EXPECT_EQ(fClock.Waits(), 0);
    EXPECT_EQ(fClock.Now(), start);
    EXPECT_EQ(fOutput.plays, 0);
}

TEST_P(PacedModeTest, EachBlockIsHandedWhenItIsDueUntilTheSoundEnds) {
    constexpr int32 kRate = 44100;
    constexpr int64 kFrames = 20 * 1024 + 100;
    BlockSource source = MakeSource(kFrames, 1024, kRate);
    Pacer pacer = MakePacer(GetParam());
    bigtime_t start = fClock.Now();
    pacer.Begin(source);
    for (int64 expected = 0; expected < source.BlockCount(); expected++) {
        ASSERT_EQ(pacer.NextBlock(), expected);
        bigtime_t at = fClock.Now() - start;
        EXPECT_GE(at, DueTime(expected * 1024, kRate)) << "block " << expected;
        EXPECT_LE(at, DueTime(expected * 1024, kRate) + 1) << "block " << expected;
    }
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    // The final call waits for the sound to end. Block 0 is due at once, so the 21 waits are one
    // for each of blocks 1 to 20 and one for this end.
    EXPECT_GE(fClock.Now() - start, DueTime(kFrames, kRate));
    // One wait per block: never a spin, never ahead of the sound.
    EXPECT_EQ(fClock.Waits(), source.BlockCount());
    EXPECT_FALSE(fOutput.Playing());
    EXPECT_EQ(pacer.Mode(), GetParam());
    EXPECT_TRUE(fNotices.empty());
}

// The silence that pads a file's last block is not waited out: the file is
// over, and the next one starts, when its sound ends.
TEST_P(PacedModeTest, TheFileEndsWithItsSoundNotWithItsPaddedLastBlock) {
    const struct {
        int64 frames, framesPerBlock;
    } cases[] = {
        {44100, 65536},       // one second in one block, a third of it padding
        {5 * 1024 + 1, 1024}, // one frame of sound in the last block
        {3 * 256, 256},       // no padding at all
    };
    for (const auto& c : cases) {
        constexpr int32 kRate = 44100;
        BlockSource source = MakeSource(c.frames, c.framesPerBlock, kRate);
        Pacer pacer = MakePacer(GetParam());
        // The clock runs on from one case to the next, so each case measures from its own start.
        // In the first, 44100 frames must take 1 second, though the padded block would last about
        // 1.49.
        const bigtime_t start = fClock.Now();
        pacer.Begin(source);
        int64 handed = 0;
        while (pacer.NextBlock() != kNoMoreBlocks)
            handed++;
        EXPECT_EQ(handed, source.BlockCount()) << c.frames;
        const bigtime_t took = fClock.Now() - start;
        EXPECT_GE(took, DueTime(c.frames, kRate)) << c.frames;
        EXPECT_LE(took, DueTime(c.frames, kRate) + 1) << c.frames;
    }
}

TEST_P(PacedModeTest, BlocksThatWentByAreSkippedNotQueued) {
    constexpr int32 kRate = 8000;
    BlockSource source = MakeSource(10 * 512, 512, kRate);
    Pacer pacer = MakePacer(GetParam());
    bigtime_t start = fClock.Now();
    pacer.Begin(source);
    ASSERT_EQ(pacer.NextBlock(), 0);
    // 1792 frames at 8000 Hz is 224000 microseconds. Frame 1792 lies in block 3, so blocks 1 and 2
    // are dropped and block 3 comes without a wait.
    fClock.Advance(DueTime(3 * 512 + 256, kRate)); // `filter` took three and a half blocks
    int waits = fClock.Waits();
    EXPECT_EQ(pacer.NextBlock(), 3);
    EXPECT_EQ(fClock.Waits(), waits);
    EXPECT_EQ(pacer.NextBlock(), 4);
    EXPECT_GE(fClock.Now() - start, DueTime(4 * 512, kRate));
    fClock.Advance(DueTime(20 * 512, kRate)); // past the end
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
}

TEST_P(PacedModeTest, AHeldFileStandsStill) {
    constexpr int32 kRate = 1000;
    BlockSource source = MakeSource(10 * 128, 128, kRate);
    Pacer pacer = MakePacer(GetParam());
    pacer.Begin(source);
    ASSERT_EQ(pacer.NextBlock(), 0);
    pacer.SetPaused(true);
    // Runs on another thread because NextBlock can block while the file is held. Whether it gets
    // going before or after the clock moves, the answer must be 1; had the 640 ms counted, it
    // would be block 5.
    std::future<int64> next = std::async(std::launch::async, [&] { return pacer.NextBlock(); });
    fClock.Advance(DueTime(5 * 128, kRate)); // time that must not count
    pacer.SetPaused(false);
    ASSERT_EQ(next.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(next.get(), 1);
}

TEST_F(PacerTest, AudioFollowsTheDeviceRatherThanTheClock) {
    BlockSource source = MakeSource(20 * 256, 256, 44100);
    // The device is at frame 1290 while the clock has not moved. 1290 / 256 gives block 5; 768
    // frames more make 2058, which is block 8.
    fOutput.ahead = 5 * 256 + 10;
    Pacer pacer = MakePacer(PacingMode::kAudio);
    pacer.Begin(source);
    EXPECT_EQ(fOutput.plays, 1);
    EXPECT_EQ(pacer.NextBlock(), 5);
    fOutput.ahead += 3 * 256;
    EXPECT_EQ(pacer.NextBlock(), 8);
    pacer.SetPaused(true);
    pacer.SetPaused(false);
    EXPECT_EQ(fOutput.pauses, (std::vector<bool>{true, false}));
    pacer.Stop();
    EXPECT_FALSE(fOutput.Playing());
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
}

TEST_F(PacerTest, NoDeviceMeansTheFileRateAndOneNotice) {
    constexpr int32 kRate = 1000;
    BlockSource first = MakeSource(3 * 128, 128, kRate);
    BlockSource second = MakeSource(2 * 128, 128, kRate);
    fOutput.failure = "no device here";
    Pacer pacer = MakePacer(PacingMode::kAudio);
    // One pacer plays both files. After the first refusal it stays in kNoAudio, so the second
    // Begin neither tries the device again nor repeats the notice.
    for (BlockSource* source : {&first, &second}) {
        bigtime_t start = fClock.Now();
        pacer.Begin(*source);
        EXPECT_EQ(pacer.Mode(), PacingMode::kNoAudio);
        for (int64 expected = 0; expected < source->BlockCount(); expected++) {
            ASSERT_EQ(pacer.NextBlock(), expected);
            EXPECT_EQ(fClock.Now() - start, DueTime(expected * 128, kRate));
        }
        EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    }
    ASSERT_EQ(fNotices.size(), 1u);
    EXPECT_NE(fNotices[0].find("no device here"), std::string::npos) << fNotices[0];
    EXPECT_EQ(fOutput.plays, 1);

    std::vector<std::string> notices;
    // A null output is treated like a device that fails: the mode falls back to kNoAudio with one
    // notice.
    Pacer silent(PacingMode::kAudio, fClock, nullptr,
                 [&](const std::string& line) { notices.push_back(line); });
    silent.Begin(first);
    EXPECT_EQ(silent.Mode(), PacingMode::kNoAudio);
    EXPECT_EQ(silent.NextBlock(), 0);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(PacerTest, ALostDeviceGoesOnAtTheFileRateFromWhereItWas) {
    constexpr int32 kRate = 1000;
    BlockSource source = MakeSource(10 * 128, 128, kRate);
    Pacer pacer = MakePacer(PacingMode::kAudio);
    pacer.Begin(source);
    ASSERT_EQ(pacer.NextBlock(), 0);
    ASSERT_EQ(pacer.NextBlock(), 1);
    fClock.Advance(DueTime(50, kRate));
    fOutput.Lose(); // heard: 178 frames
    bigtime_t lostAt = fClock.Now();
    EXPECT_EQ(pacer.NextBlock(), 2);
    // Block 1 came at 128 ms and 50 ms more passed, hence 178 frames at 1000 Hz. Block 2 starts at
    // frame 256, so 78 ms remain; restarting the count at the loss would make it 256.
    EXPECT_EQ(fClock.Now() - lostAt, DueTime(256 - 178, kRate));
    EXPECT_EQ(pacer.Mode(), PacingMode::kNoAudio);
    EXPECT_EQ(fNotices.size(), 1u);
    EXPECT_EQ(pacer.NextBlock(), 3);
}

TEST_F(PacerTest, StopWakesAFeederThatWaits) {
    SteadyPacerClock clock;
    // Blocks a minute long: the second one is due long after the test gives up.
    BlockSource source = MakeSource(2 * 65536, 65536, 1000);
    Pacer pacer(PacingMode::kNoAudio, clock, nullptr);
    pacer.Begin(source);
    // Holds back Stop until block 0 has been handed out; an earlier Stop would make the first
    // NextBlock return kNoMoreBlocks.
    std::promise<void> firstHanded;
    std::future<int64> second = std::async(std::launch::async, [&] {
        EXPECT_EQ(pacer.NextBlock(), 0);
        firstHanded.set_value();
        return pacer.NextBlock();
    });
    firstHanded.get_future().wait();
    pacer.Stop();
    // A block lasts 65.5 seconds of real time, so an answer within 30 seconds can only come from
    // Stop.
    ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(second.get(), kNoMoreBlocks);
}

TEST_P(PacedModeTest, ANewFileStartsAgainFromItsFirstBlock) {
    BlockSource first = MakeSource(4 * 64, 64, 16000);
    BlockSource second = MakeSource(4 * 64, 64, 16000);
    Pacer pacer = MakePacer(GetParam());
    pacer.Begin(first);
    ASSERT_EQ(pacer.NextBlock(), 0);
    ASSERT_EQ(pacer.NextBlock(), 1);
    // Begins the second file without a Stop, while the first still has blocks left.
    pacer.Begin(second);
    EXPECT_EQ(pacer.NextBlock(), 0);
    EXPECT_EQ(pacer.NextBlock(), 1);
}

TEST_P(PacedModeTest, AStretchStartsAtItsFirstBlockAndEndsOnceHeard) {
    constexpr int32 kRate = 8000;
    BlockSource source = MakeSource(10 * 256, 256, kRate);
    Pacer pacer = MakePacer(GetParam());
    bigtime_t start = fClock.Now();
    // The end is exclusive, so this plays blocks 4 and 5. Due times count from Begin, which puts
    // block 5 at 256 frames or 32 ms, but FramesHeard counts from the start of the file and gives
    // 1280 there.
    pacer.Begin(source, 4, 6);
    if (GetParam() == PacingMode::kAudio) {
        EXPECT_EQ(fOutput.StartFrame(), 4 * 256); // the sound from block 4 on
    }
    EXPECT_EQ(pacer.NextBlock(), 4);
    EXPECT_EQ(pacer.FramesHeard(), 4 * 256);
    EXPECT_EQ(pacer.NextBlock(), 5);
    EXPECT_EQ(fClock.Now() - start, DueTime(256, kRate));
    EXPECT_EQ(pacer.FramesHeard(), 5 * 256);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    EXPECT_EQ(fClock.Now() - start, DueTime(2 * 256, kRate));
    EXPECT_FALSE(fOutput.Playing());
    // A stretch past the end is cut to the sound.
    pacer.Begin(source, 9, 40);
    EXPECT_EQ(pacer.NextBlock(), 9);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
}

TEST_F(PacerTest, AFastStretchHandsItsBlocksOnly) {
    BlockSource source = MakeSource(10 * 256, 256, 44100);
    Pacer pacer = MakePacer(PacingMode::kFast);
    pacer.Begin(source, 7, 9);
    EXPECT_EQ(pacer.NextBlock(), 7);
    EXPECT_EQ(pacer.NextBlock(), 8);
    // With no time to go by, the position is the start of the block handed out last, 8 * 256 =
    // 2048.
    EXPECT_EQ(pacer.FramesHeard(), 8 * 256);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
    // Without an end the stretch runs to the last block of the sound.
    pacer.Begin(source, 9);
    EXPECT_EQ(pacer.NextBlock(), 9);
    EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
}

// Runs each PacedModeTest case once per mode; the function supplies the readable ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(PacedModes, PacedModeTest,
                         ::testing::Values(PacingMode::kNoAudio, PacingMode::kAudio),
                         [](const ::testing::TestParamInfo<PacingMode>& info) {
                             return info.param == PacingMode::kAudio ? "Audio" : "NoAudio";
                         });

} // namespace
} // namespace vxplay
