// The decoder thread and its ring: every frame reaches the feeder and the
// sound output exactly once decoded, in order, with the ring never running
// more than its size ahead of the slower reader.
#include "host/audio/stream_buffer.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace vxplay {
namespace {

int16 LeftOf(int64 frame) {
    return int16(frame % 30011);
}
int16 RightOf(int64 frame) {
    return int16(-(frame % 29989));
}

// Frames numbered by their position; breaks off (or just ends) where told.
class NumberedStream final : public SoundStream {
public:
    NumberedStream(int64 frames, int64 breakAt = -1, bool failAtBreak = true)
        : fFrames(frames), fBreakAt(breakAt), fFailAtBreak(failAtBreak) {}

    int32 SampleRate() const override { return 8000; }
    int64 FrameCount() const override { return fFrames; }
    int64 Read(int16* out, int64 frames, std::string& error) override {
        thread_info info;
        get_thread_info(find_thread(nullptr), &info);
        {
            std::lock_guard lock(gLock);
            gThreads.insert(info.name);
        }
        int64 end = fBreakAt >= 0 ? fBreakAt : fFrames;
        if (fNext >= end) {
            if (fBreakAt >= 0 && fFailAtBreak) {
                error = "cannot decode 'numbered': broken";
                return -1;
            }
            return 0;
        }
        int64 count = std::min(frames, end - fNext);
        for (int64 i = 0; i < count; i++) {
            out[2 * i] = LeftOf(fNext + i);
            out[2 * i + 1] = RightOf(fNext + i);
        }
        fNext += count;
        gRead.store(fNext);
        return count;
    }

    static inline std::mutex gLock;
    static inline std::set<std::string> gThreads;
    static inline std::atomic<int64> gRead{0};

private:
    int64 fFrames, fBreakAt;
    bool fFailAtBreak;
    int64 fNext = 0;
};

std::unique_ptr<StreamBuffer> Start(std::unique_ptr<SoundStream> stream, int32 framesPerBlock,
                                    int64 capacity) {
    std::string error;
    auto buffer = StreamBuffer::Start(std::move(stream), "numbered", framesPerBlock, error, capacity);
    EXPECT_NE(buffer, nullptr) << error;
    return buffer;
}

// Blocks all come through in order, padded at the end, with the ring many
// times smaller than the sound: the decoder must wrap and wait.
TEST(StreamBuffer, EveryBlockArrivesWholeThroughARingMuchSmallerThanTheSound) {
    const struct {
        int64 frames;
        int32 framesPerBlock;
        int64 skip; // read every skip-th block, as paced playback skips
    } cases[] = {{100000, 256, 1}, {100001, 1024, 1}, {300000, 4096, 3}, {50000, 64, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        NumberedStream::gThreads.clear();
        auto buffer = Start(std::make_unique<NumberedStream>(c.frames), c.framesPerBlock, 16384);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->BlockCount(), (c.frames + c.framesPerBlock - 1) / c.framesPerBlock);
        std::vector<int16> block(size_t(buffer->ValuesPerBlock()));
        int64 wrong = 0;
        for (int64 index = 0; index < buffer->BlockCount(); index += c.skip) {
            ASSERT_TRUE(buffer->ReadBlock(index, block.data())) << index;
            for (int64 i = 0; i < c.framesPerBlock; i++) {
                int64 frame = index * c.framesPerBlock + i;
                bool real = frame < c.frames;
                wrong += block[2 * i] != (real ? LeftOf(frame) : 0);
                wrong += block[2 * i + 1] != (real ? RightOf(frame) : 0);
            }
            // Never more than the ring ahead of what the feeder still needs.
            EXPECT_LE(buffer->Decoded() - (index + 1) * c.framesPerBlock, buffer->Capacity());
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(buffer->ReadBlock(buffer->BlockCount(), block.data()));
        EXPECT_EQ(buffer->Failure(), "");
        EXPECT_EQ(NumberedStream::gThreads, std::set<std::string>{"vxplay decoder"});
    }
}

TEST(StreamBuffer, TheDecoderStopsAheadOfAReaderThatDoesNotRead) {
    auto buffer = Start(std::make_unique<NumberedStream>(10000000), 1024, 32768);
    ASSERT_NE(buffer, nullptr);
    std::vector<int16> block(2048);
    ASSERT_TRUE(buffer->ReadBlock(0, block.data()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(buffer->Decoded(), 1024 + buffer->Capacity());
    EXPECT_GE(buffer->Decoded(), buffer->Capacity() / 2) << "it decodes ahead while there is room";
}

// The times the thread named `name` of this process has gone to sleep, or -1
// when there is no such thread.
int64 SleepsOf(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int64 sleeps = -1;
    while (dirent* task = readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + task->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm != name)
            continue;
        std::ifstream status(dir + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sleeps = std::stoll(line.substr(line.find(':') + 1));
        }
    }
    closedir(tasks);
    return sleeps;
}

// With the ring full the decoder sleeps until a reader makes room: it does
// not wake to look (a 5 ms poll would wake it about 40 times here), and a
// reader that moves on wakes it at once.
TEST(StreamBuffer, AFullRingLeavesTheDecoderAsleepUntilAReaderMoves) {
    auto buffer = Start(std::make_unique<NumberedStream>(10000000), 1024, 32768);
    ASSERT_NE(buffer, nullptr);
    std::vector<int16> block(2048);
    ASSERT_TRUE(buffer->ReadBlock(0, block.data()));
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->Decoded() < buffer->Capacity() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(buffer->Decoded(), buffer->Capacity());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64 before = SleepsOf("vxplay decoder");
    ASSERT_GE(before, 0) << "no decoder thread";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(SleepsOf("vxplay decoder") - before, 2);
    const int64 full = buffer->Decoded();
    ASSERT_TRUE(buffer->ReadBlock(20, block.data()));
    giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->Decoded() < 21 * 1024 + buffer->Capacity() - 4096 &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(buffer->Decoded(), full);
    EXPECT_LE(buffer->Decoded(), 21 * 1024 + buffer->Capacity());
}

// A full ring is refilled once a quarter of it is free, and only the reader
// further behind makes room: the sound running ahead of the blocks, or either
// reader moving less than a quarter, leaves the decoder asleep (once it woke
// for every 4096 frames either reader passed).
TEST(StreamBuffer, AFullRingIsRefilledOnceAQuarterIsFreeBehindBothReaders) {
    constexpr int64 kCapacity = 32768;
    auto buffer = Start(std::make_unique<NumberedStream>(10000000), 1024, kCapacity);
    ASSERT_NE(buffer, nullptr);
    buffer->StartSound(0);
    std::vector<int16> block(2048);
    ASSERT_TRUE(buffer->ReadBlock(0, block.data()));
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->Decoded() < kCapacity && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(buffer->Decoded(), kCapacity);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64 before = SleepsOf("vxplay decoder");
    ASSERT_GE(before, 0) << "no decoder thread";

    // The sound runs a quarter ahead in callback-sized pieces; the blocks
    // follow to just short of it.
    std::vector<int16> sound(2 * 1024);
    for (int piece = 0; piece < 8; piece++)
        buffer->Take(sound.data(), 1024);
    for (int64 index = 1; index < 7; index++)
        ASSERT_TRUE(buffer->ReadBlock(index, block.data()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(buffer->Decoded(), kCapacity);
    EXPECT_LE(SleepsOf("vxplay decoder") - before, 1);

    // The blocks pass a quarter too: the decoder fills the quarter at once.
    ASSERT_TRUE(buffer->ReadBlock(7, block.data()));
    giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->Decoded() < kCapacity + kCapacity / 4 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(buffer->Decoded(), kCapacity + kCapacity / 4);
    EXPECT_LE(SleepsOf("vxplay decoder") - before, 3);
}

// The sound output's position runs on its own while the feeder reads the
// block being heard, as paced playback does; both see the same frames, and
// the decoder never overtakes the slower of them.
TEST(StreamBuffer, TheSoundAndTheBlocksReadTheSameFramesAndTheSlowerOneHoldsTheRing) {
    const int64 kFrames = 200000;
    const int32 kBlock = 512;
    auto buffer = Start(std::make_unique<NumberedStream>(kFrames), kBlock, 16384);
    ASSERT_NE(buffer, nullptr);
    std::vector<int16> block(2 * kBlock);
    ASSERT_TRUE(buffer->ReadBlock(0, block.data()));
    buffer->StartSound(kBlock);
    EXPECT_EQ(buffer->Position(), kBlock);
    std::vector<int16> sound(2 * 1000);
    int64 wrong = 0, overtaken = 0, lastBlock = 0;
    for (int64 at = kBlock; at < kFrames + 3000; at += 1000) {
        // Waits (boundedly) for the decoder, as a device that never underruns.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (buffer->Decoded() < std::min(at + 1000, kFrames) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        buffer->Take(sound.data(), 1000);
        for (int64 i = 0; i < 1000; i++) {
            bool real = at + i < kFrames;
            wrong += sound[2 * i] != (real ? LeftOf(at + i) : 0);
            wrong += sound[2 * i + 1] != (real ? RightOf(at + i) : 0);
        }
        // Now and then the feeder catches up with what is heard, skipping.
        int64 heard = at / kBlock;
        if (heard % 5 == 0 && heard > lastBlock && heard < buffer->BlockCount()) {
            ASSERT_TRUE(buffer->ReadBlock(heard, block.data()));
            for (int64 i = 0; i < kBlock; i++)
                wrong += block[2 * i] != LeftOf(heard * kBlock + i);
            lastBlock = heard;
        }
        overtaken +=
            buffer->Decoded() - std::min((lastBlock + 1) * kBlock, buffer->Position()) > buffer->Capacity();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(overtaken, 0);
    EXPECT_EQ(buffer->Position(), kBlock + 1000 * ((kFrames + 3000 - kBlock + 999) / 1000));
}

TEST(StreamBuffer, AStreamThatBreaksOffEndsWhereItBrokeAndSaysWhy) {
    const struct {
        bool fails;       // a decoding error, or just fewer frames than announced
        const char* says; // part of Failure()
    } cases[] = {{true, "cannot decode 'numbered': broken"},
                 {false, "'numbered' breaks off at 0:06 of the 0:12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        auto buffer = Start(std::make_unique<NumberedStream>(100000, 50000, c.fails), 1024, 16384);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->BlockCount(), 98) << "as announced until the break is found";
        std::vector<int16> block(2048);
        int64 index = 0;
        while (buffer->ReadBlock(index, block.data()))
            index++;
        EXPECT_EQ(index, 49) << "every block up to the break, the last one partly";
        EXPECT_EQ(buffer->FrameCount(), 50000);
        EXPECT_EQ(buffer->BlockCount(), 49);
        EXPECT_NE(buffer->Failure().find(c.says), std::string::npos) << buffer->Failure();
    }
}

// A length that was only an estimate, a little off: the end, not a break.
TEST(StreamBuffer, AnEndLessThanASecondShortIsNoBreak) {
    auto buffer = Start(std::make_unique<NumberedStream>(100000, 93000, false), 1024, 16384);
    ASSERT_NE(buffer, nullptr);
    std::vector<int16> block(2048);
    int64 index = 0;
    while (buffer->ReadBlock(index, block.data()))
        index++;
    EXPECT_EQ(buffer->FrameCount(), 93000);
    EXPECT_EQ(buffer->Failure(), "");
}

TEST(StreamBuffer, CloseEndsAWaitingReaderAtOnce) {
    // A live source that never delivers.
    class Silent final : public SoundStream {
    public:
        int32 SampleRate() const override { return 8000; }
        int64 FrameCount() const override { return kUnknownLength; }
        int64 Read(int16*, int64, std::string&) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return kNothingYet;
        }
    };
    auto buffer = Start(std::make_unique<Silent>(), 1024, 0);
    ASSERT_NE(buffer, nullptr);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        buffer->Close();
    });
    std::vector<int16> block(2048);
    EXPECT_FALSE(buffer->ReadBlock(0, block.data()));
    closer.join();
}

} // namespace
} // namespace vxplay
