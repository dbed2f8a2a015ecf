// How far the pictures lag the sound they belong to, paced by the clock
// (--no-audio) with both plug-ins drawing. The figure is printed, not
// judged: the machine is shared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

TEST(PlayerLag, PicturesFollowThePlayTimeOfTheirBlocks) {
    ScratchFolder folder;
    const int rate = 44100, seconds = 3;
    std::vector<short> music(size_t(rate * seconds) * 2);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(9000 * std::sin(double(i / 2) * (i % 2 ? 0.031 : 0.047)));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                                                rate, music));
    std::ofstream(folder / "lag.txt") << "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\n"
                                         "close FFT Configure\nkey 2\nseconds "
                                      << seconds - 1 << "\n";
    vxtest::PlayerRun run = vxtest::RunPlayer(
        {{"--headless", "--no-audio", "--report-lag", "--script", folder / "lag.txt", folder / "tune.wav"},
         folder / "",
         {},
         "",
         120});
    ASSERT_EQ(run.status, 0) << run.err;
    double average = -1, most = -1;
    long long blocks = -1, skipped = -1;
    for (const std::string& line : vxtest::Lines(run.err)) {
        std::sscanf(line.c_str(),
                    "vxplay: the pictures lagged the sound by %lf ms on average and %lf ms at most over %lld "
                    "blocks (%lld skipped)",
                    &average, &most, &blocks, &skipped);
    }
    ASSERT_GT(blocks, 0) << run.err;
    // About 43 blocks of 1024 frames a second; all of them were either shown or skipped.
    EXPECT_LE(blocks + skipped, (seconds - 1) * rate / 1024 + 1);
    std::printf(
        "pictures lag the sound by %.2f ms on average, %.2f ms at most, over %lld blocks (%lld skipped)\n",
        average, most, blocks, skipped);
    RecordProperty("lag_average_ms", std::to_string(average));
    RecordProperty("lag_max_ms", std::to_string(most));
}

} // namespace
