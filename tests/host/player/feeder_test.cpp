#include "host/player/feeder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/kernel/OS.h"
#include "tests/host/audio/pacer_fakes.h"
#include "tests/host/audio/sound_files.h"

namespace vxplay {
namespace {

// Records what the engine would see. Each block is recognised by its first
// sample, which the songs below set to (song * 1000 + block).
class RecordingSink final : public BlockSink {
public:
    int32 Filter(short* samples, int32 count) override {
        std::lock_guard lock(fLock);
        thread_info info;
        get_thread_info(find_thread(nullptr), &info);
        threads.push_back(info.name);
        events.push_back("block " + std::to_string(samples[0]) + " x" + std::to_string(count));
        if (quitAfter >= 0 && int64(events.size()) >= quitAfter)
            return -1;
        if (onBlock)
            onBlock();
        return 0;
    }
    void FileChanged(const std::string& path) override {
        std::lock_guard lock(fLock);
        events.push_back("file " + path);
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(fLock);
        return events;
    }

    std::vector<std::string> events;
    std::vector<std::string> threads;
    int64 quitAfter = -1; // answer -1 once this many events were seen
    std::function<void()> onBlock;

private:
    std::mutex fLock;
};

DecodedAudio Numbered(int song, int64 blocks, int32 framesPerBlock, int32 rate) {
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.samples.assign(size_t(blocks * framesPerBlock * 2), 0);
    for (int64 b = 0; b < blocks; b++)
        audio.samples[size_t(b * framesPerBlock * 2)] = int16(song * 1000 + b);
    return audio;
}

Song MakeSong(int song, int64 blocks, int32 framesPerBlock, int32 rate = 8000) {
    return SongInMemory("song" + std::to_string(song) + ".wav", Numbered(song, blocks, framesPerBlock, rate));
}

class FeederTest : public ::testing::Test {
protected:
    void SetUp() override {
        fSongs.push_back(MakeSong(1, 3, 64));
        fSongs.push_back(MakeSong(2, 2, 64));
    }
    std::unique_ptr<Feeder> MakeFeeder(PacingMode mode) {
        auto feeder = std::make_unique<Feeder>(fSink, fSongs, fBlockFrames, mode, fClock, nullptr);
        std::string error;
        EXPECT_TRUE(feeder->Start(error)) << error;
        return feeder;
    }

    RecordingSink fSink;
    std::vector<Song> fSongs;
    int32 fBlockFrames = 64;
    testing::ManualClock fClock;
};

TEST_F(FeederTest, FreePlayFeedsEveryBlockOfEveryFileInOrderOnItsOwnThread) {
    for (PacingMode mode : {PacingMode::kFast, PacingMode::kNoAudio}) {
        RecordingSink sink;
        Feeder feeder(sink, fSongs, 64, mode, fClock, nullptr);
        std::string error;
        ASSERT_TRUE(feeder.Start(error)) << error;
        FeedResult result = feeder.PlayAll();
        EXPECT_EQ(result.end, FeedEnd::kDone);
        EXPECT_EQ(sink.Events(),
                  (std::vector<std::string>{"file song1.wav", "block 1000 x128", "block 1001 x128",
                                            "block 1002 x128", "file song2.wav", "block 2000 x128",
                                            "block 2001 x128"}));
        for (const std::string& name : sink.threads)
            EXPECT_EQ(name, "vxplay feeder");
        // Everything has been played: nothing more to do.
        EXPECT_EQ(feeder.PlayAll().end, FeedEnd::kDone);
        EXPECT_EQ(feeder.PlayBlocks(1).end, FeedEnd::kRefused);
    }
}

TEST_F(FeederTest, ScriptJobsFeedExactlyTheBlocksAskedForAndRefuseWhatIsNotThere) {
    auto feeder = MakeFeeder(PacingMode::kNoAudio);
    EXPECT_EQ(feeder->PlayBlocks(2).end, FeedEnd::kDone);
    FeedResult tooMany = feeder->PlayBlocks(2);
    EXPECT_EQ(tooMany.end, FeedEnd::kRefused);
    EXPECT_EQ(tooMany.message, "'song1.wav' has 1 block left, not 2");
    EXPECT_EQ(feeder->PlayBlocks(1).end, FeedEnd::kDone);
    EXPECT_EQ(feeder->NextSong().end, FeedEnd::kDone);
    EXPECT_EQ(feeder->CurrentPath(), "song2.wav");
    EXPECT_EQ(feeder->PlayBlocks(1).end, FeedEnd::kDone);
    FeedResult noMore = feeder->NextSong();
    EXPECT_EQ(noMore.end, FeedEnd::kRefused);
    EXPECT_EQ(noMore.message, "there is no file after 'song2.wav'");
    // The refused jobs fed nothing; file_changed comes once per file, before
    // its first block, and at once for `song next`.
    EXPECT_EQ(fSink.Events(),
              (std::vector<std::string>{"file song1.wav", "block 1000 x128", "block 1001 x128",
                                        "block 1002 x128", "file song2.wav", "block 2000 x128"}));
}

TEST_F(FeederTest, PacedSecondsCoverTheirBlocksAndCountTheLag) {
    // 64 frames at 8000 Hz: 125 blocks a second.
    fSongs = {MakeSong(3, 300, 64)};
    auto feeder = MakeFeeder(PacingMode::kNoAudio);
    bigtime_t start = fClock.Now();
    EXPECT_EQ(feeder->PlaySeconds(1).end, FeedEnd::kDone);
    EXPECT_GE(fClock.Now() - start, 1000000);
    std::vector<std::string> events = fSink.Events();
    ASSERT_EQ(events.size(), 126u);
    EXPECT_EQ(events[1], "block 3000 x128");
    EXPECT_EQ(events.back(), "block 3124 x128");
    // The next stretch goes on where this one stopped.
    EXPECT_EQ(feeder->PlayBlocks(1).end, FeedEnd::kDone);
    EXPECT_EQ(fSink.Events().back(), "block 3125 x128");
    LagStats lag = feeder->Lag();
    EXPECT_EQ(lag.blocks, 125);
    EXPECT_EQ(lag.skipped, 0);
    EXPECT_GE(lag.maxMs, 0);
    EXPECT_EQ(feeder->PlaySeconds(2).end, FeedEnd::kRefused);
}

TEST_F(FeederTest, SlowFilterSkipsBlocksInsteadOfQueueingThem) {
    fSongs = {MakeSong(4, 40, 64)};
    // Each filter call takes two and a half blocks of the clock's time.
    fSink.onBlock = [this] { fClock.Advance(20000); };
    auto feeder = MakeFeeder(PacingMode::kNoAudio);
    EXPECT_EQ(feeder->PlayAll().end, FeedEnd::kDone);
    LagStats lag = feeder->Lag();
    EXPECT_EQ(lag.blocks, int64(fSink.Events().size()) - 1);
    EXPECT_LT(lag.blocks, 20);
    // Every block was either shown or skipped, up to the last one handed.
    EXPECT_LE(lag.blocks + lag.skipped, 40);
    EXPECT_GE(lag.blocks + lag.skipped, 37);
    EXPECT_GE(lag.maxMs, 20.0);
}

TEST_F(FeederTest, AFilterAnsweringMinusOneEndsFeeding) {
    fSink.quitAfter = 3; // file, block 0, block 1
    auto feeder = MakeFeeder(PacingMode::kFast);
    EXPECT_EQ(feeder->PlayAll().end, FeedEnd::kEngineQuit);
    EXPECT_EQ(fSink.Events().size(), 3u);
}

TEST_F(FeederTest, StopEndsAWaitingJobAndRefusesLaterOnes) {
    // Blocks a minute long on the real clock: only Stop() can end this.
    fSongs = {MakeSong(5, 2, 65536, 1000)};
    SteadyPacerClock clock;
    Feeder feeder(fSink, fSongs, 65536, PacingMode::kNoAudio, clock, nullptr);
    std::string error;
    ASSERT_TRUE(feeder.Start(error)) << error;
    std::promise<void> firstBlock;
    fSink.onBlock = [&] { firstBlock.set_value(); };
    std::future<FeedResult> playing = std::async(std::launch::async, [&] { return feeder.PlayAll(); });
    ASSERT_EQ(firstBlock.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    feeder.Stop();
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(playing.get().end, FeedEnd::kStopped);
    EXPECT_EQ(feeder.PlayBlocks(1).end, FeedEnd::kStopped);
}

TEST_F(FeederTest, SkipMovesFreePlayOnToTheNextFile) {
    fSongs = {MakeSong(6, 2, 65536, 1000), MakeSong(7, 1, 65536, 1000000)};
    SteadyPacerClock clock;
    Feeder feeder(fSink, fSongs, 65536, PacingMode::kNoAudio, clock, nullptr);
    std::string error;
    ASSERT_TRUE(feeder.Start(error)) << error;
    // From the feeder thread itself, in the middle of a minute-long block.
    fSink.onBlock = [&] {
        if (fSink.events.size() == 2)
            feeder.SkipSong();
    };
    std::future<FeedResult> playing = std::async(std::launch::async, [&] { return feeder.PlayAll(); });
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(playing.get().end, FeedEnd::kDone);
    EXPECT_EQ(fSink.Events(), (std::vector<std::string>{"file song6.wav", "block 6000 x131072",
                                                        "file song7.wav", "block 7000 x131072"}));
}

// The player's seek and previous keys in free play, from the feeder thread
// as blocks arrive (one block a second here): on and back within a file
// (back opens it again, unannounced), previous restarting a file that has
// played 3 s and going to the file before otherwise, and a seek past the end
// moving on.
TEST_F(FeederTest, SeekAndPreviousMoveFreePlayWithinAndBetweenFiles) {
    fSongs = {MakeSong(1, 2, 64, 64), MakeSong(2, 20, 64, 64)};
    std::unique_ptr<Feeder> feeder = MakeFeeder(PacingMode::kFast);
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"block 2001", [&] { feeder->Seek(5); }},        {"block 2007", [&] { feeder->Seek(-5); }},
        {"block 2004", [&] { feeder->PreviousSong(); }}, {"block 2000", [&] { feeder->PreviousSong(); }},
        {"block 2017", [&] { feeder->Seek(5); }},
    };
    size_t step = 0;
    fSink.onBlock = [&] {
        if (step < steps.size() && fSink.events.back() == steps[step].first + " x128")
            steps[step++].second();
    };
    std::future<FeedResult> playing = std::async(std::launch::async, [&] { return feeder->PlayAll(); });
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(playing.get().end, FeedEnd::kDone);
    std::string seen;
    for (const std::string& event : fSink.Events())
        seen += (event.rfind("file ", 0) == 0 ? event.substr(5) : event.substr(6, 4)) + " ";
    EXPECT_EQ(seen, "song1.wav 1000 1001 song2.wav 2000 2001 2006 2007 2002 2003 2004 song2.wav 2000 "
                    "song1.wav 1000 1001 song2.wav 2000 2001 2002 2003 2004 2005 2006 2007 2008 2009 2010 "
                    "2011 2012 2013 2014 2015 2016 2017 ");
}

// Keys pressed faster than the feeder takes each move add up: each goes on
// from where the one before goes (here all are pressed within one block).
TEST_F(FeederTest, SeeksInQuickSuccessionAddUp) {
    fSongs = {MakeSong(1, 2, 64, 64), MakeSong(2, 40, 64, 64)};
    std::unique_ptr<Feeder> feeder = MakeFeeder(PacingMode::kFast);
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"block 2001", [&] { feeder->Seek(5), feeder->Seek(5), feeder->Seek(5); }},
        {"block 2016", [&] { feeder->Seek(-5), feeder->Seek(-5), feeder->Seek(5); }},
        {"block 2012", [&] { feeder->Seek(20), feeder->Seek(5), feeder->PreviousSong(); }},
        {"block 2001", [&] { feeder->Seek(30), feeder->Seek(30); }},
    };
    size_t step = 0;
    fSink.onBlock = [&] {
        if (step < steps.size() && fSink.events.back() == steps[step].first + " x128")
            steps[step++].second();
    };
    std::future<FeedResult> playing = std::async(std::launch::async, [&] { return feeder->PlayAll(); });
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(playing.get().end, FeedEnd::kDone);
    std::string seen;
    for (const std::string& event : fSink.Events())
        seen += (event.rfind("file ", 0) == 0 ? event.substr(5) : event.substr(6, 4)) + " ";
    // 2001 + 15 s; 2016 - 5 s; 2012 + 25 s, then previous from there (past
    // 3 s: that song's start); 2001 + 60 s is past the end.
    EXPECT_EQ(seen, "song1.wav 1000 1001 song2.wav 2000 2001 2016 2011 2012 song2.wav 2000 2001 ");
    EXPECT_EQ(step, steps.size());
}

// Files dropped on the player replace what plays: free play stops the file
// playing at once and goes on with the first new one; a script's next job
// starts on them; an empty list changes nothing.
TEST_F(FeederTest, ReplacedSongsPlayFromTheFirstInsteadOfWhatPlayed) {
    std::unique_ptr<Feeder> feeder = MakeFeeder(PacingMode::kFast);
    fSink.onBlock = [&] {
        if (fSink.events.back() == "block 1000 x128")
            feeder->ReplaceSongs({});
        if (fSink.events.back() == "block 1001 x128")
            feeder->ReplaceSongs({MakeSong(8, 2, 64), MakeSong(9, 1, 64)});
    };
    std::future<FeedResult> playing = std::async(std::launch::async, [&] { return feeder->PlayAll(); });
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(playing.get().end, FeedEnd::kDone);
    EXPECT_EQ(fSink.Events(),
              (std::vector<std::string>{"file song1.wav", "block 1000 x128", "block 1001 x128",
                                        "file song8.wav", "block 8000 x128", "block 8001 x128",
                                        "file song9.wav", "block 9000 x128"}));

    RecordingSink sink;
    Feeder scripted(sink, fSongs, 64, PacingMode::kFast, fClock, nullptr);
    std::string error;
    ASSERT_TRUE(scripted.Start(error)) << error;
    EXPECT_EQ(scripted.PlayBlocks(1).end, FeedEnd::kDone);
    scripted.ReplaceSongs({MakeSong(8, 2, 64)});
    EXPECT_EQ(scripted.CurrentPath(), "song1.wav") << "until a job takes them";
    EXPECT_EQ(scripted.PlayBlocks(1).end, FeedEnd::kDone);
    EXPECT_EQ(scripted.CurrentPath(), "song8.wav");
    scripted.ReplaceSongs({MakeSong(9, 1, 64)});
    EXPECT_EQ(scripted.NextSong().end, FeedEnd::kDone);
    EXPECT_EQ(scripted.PlayBlocks(1).end, FeedEnd::kDone);
    scripted.Stop();
    scripted.ReplaceSongs({MakeSong(8, 2, 64)});
    EXPECT_EQ(scripted.CurrentPath(), "song9.wav");
    EXPECT_EQ(sink.Events(),
              (std::vector<std::string>{"file song1.wav", "block 1000 x128", "file song8.wav",
                                        "block 8000 x128", "file song9.wav", "block 9000 x128"}));
}

// Real files, decoded while they play: one that breaks off half way plays up
// to the break, is named once, and the next one follows.
TEST(FeederFiles, AFileThatBreaksOffPlaysToTheBreakAndTheNextOneFollows) {
    testing::ScratchFolder folder;
    std::vector<short> values(2 * 88200);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = short((i * 37) % 20000 - 10000);
    std::string whole = folder / "whole.flac";
    ASSERT_TRUE(testing::WriteSoundFile(whole, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, values));
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(folder / "broken.flac", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ASSERT_TRUE(testing::WriteSoundFile(folder / "next.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                        std::vector<short>(2 * 4096, 7)));

    std::vector<Song> songs(2);
    std::string error;
    ASSERT_TRUE(CheckSong(folder / "broken.flac", songs[0], error)) << error;
    ASSERT_TRUE(CheckSong(folder / "next.wav", songs[1], error)) << error;
    const int64 announced = songs[0].BlockCount(1024);
    EXPECT_EQ(announced, 87);

    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "play N" : "free play");
        RecordingSink sink;
        testing::ManualClock clock;
        Feeder feeder(sink, songs, 1024, PacingMode::kFast, clock, nullptr);
        std::vector<std::string> notices;
        feeder.SetNoticeSink([&](const std::string& line) { notices.push_back(line); });
        ASSERT_TRUE(feeder.Start(error)) << error;
        if (scripted) {
            FeedResult result = feeder.PlayBlocks(announced);
            EXPECT_EQ(result.end, FeedEnd::kRefused);
            EXPECT_NE(result.message.find("cannot decode '" + (folder / "broken.flac") + "'"),
                      std::string::npos)
                << result.message;
            EXPECT_EQ(feeder.NextSong().end, FeedEnd::kDone);
            EXPECT_EQ(feeder.PlayBlocks(4).end, FeedEnd::kDone);
        } else {
            EXPECT_EQ(feeder.PlayAll().end, FeedEnd::kDone);
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].rfind("cannot decode '" + (folder / "broken.flac") + "'", 0), 0u)
                << notices[0];
        }
        std::vector<std::string> events = sink.Events();
        auto next = std::find(events.begin(), events.end(), "file " + (folder / "next.wav"));
        ASSERT_NE(next, events.end());
        int64 played = next - events.begin() - 1;
        EXPECT_GT(played, announced / 4) << "the part before the break plays";
        EXPECT_LT(played, announced);
        EXPECT_EQ(events.end() - next - 1, 4) << "and the next file whole";
    }
}

} // namespace
} // namespace vxplay
