// vxplay headless with a script, on real WAV, FLAC and MP3 files: the engine
// window's picture is, pixel for pixel, what bivane's and flarion's renderer
// cores draw for the frames of exactly the blocks the script played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "host/audio/audio_file.h"
#include "host/audio/block_source.h"
#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/expected_picture.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;
using vxplay::testing::WriteSoundFile;
using vxtest::CellPlugin;

struct SoundFile {
    const char* name;
    int format;
    int channels;
    int rate;
};

// Two tones gliding apart, a different one on each side, loud enough for
// the scope to swing and changing level so that the strobe flashes.
std::vector<float> Music(int frames, int channels, int rate) {
    std::vector<float> values;
    for (int i = 0; i < frames; i++) {
        double t = double(i) / rate;
        // The level moves between 0.2 and 0.9 and peaks six times a second, as the absolute value
        // doubles the 3 Hz. It stays below 1, so the tones do not clip.
        double envelope = 0.2 + 0.7 * std::fabs(std::sin(2 * std::numbers::pi * 3 * t));
        for (int c = 0; c < channels; c++) {
            // The pitch itself grows with t and is multiplied by t again below, so the tone rises
            // by 800 Hz a second: the left side goes from 220 Hz to 620 Hz in half a second.
            double pitch = 220.0 * (c + 1) + 400 * t;
            values.push_back(float(envelope * std::sin(2 * std::numbers::pi * pitch * t)));
        }
    }
    return values;
}

// The two fields have to describe the same format: bits goes to the player's --screen option,
// space to the expected picture.
struct Depth {
    int bits;
    color_space space;
};

class PictureTest : public ::testing::TestWithParam<Depth> {};

TEST_P(PictureTest, TheEnginePictureIsWhatThePluginsDrawForTheBlocksPlayed) {
    const Depth depth = GetParam();
    const int32 kBlock = 512;
    // The second file differs from the others in both channels and rate, so the change of song
    // also changes the format.
    const SoundFile files[] = {
        {"tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"tune.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050},
        {"tune.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100},
    };
    // Blocks the script plays of each file, and the picture taken after.
    const int played[] = {5, 4, 7};
    ScratchFolder folder;
    std::vector<std::string> args = {"--headless",
                                     "--screen",
                                     "1024x768x" + std::to_string(depth.bits),
                                     "--block",
                                     std::to_string(kBlock),
                                     "--script",
                                     folder / "script.txt"};
    // Each file lasts half a second, 11,025 frames or more, while the script plays at most 7
    // blocks of 512 from one, so no song ends early. The order of the arguments is the order in
    // which "song next" reaches the files.
    for (const SoundFile& file : files) {
        ASSERT_TRUE(WriteSoundFile(folder / file.name, file.format, file.channels, file.rate,
                                   Music(file.rate / 2, file.channels, file.rate)))
            << file.name;
        args.push_back(folder / file.name);
    }
    std::ofstream script(folder / "script.txt");
    script
        << "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\nclose FFT Configure\nkey 2\n";
    for (int i = 0; i < 3; i++) {
        // The first file is already the current one, so only the later ones need a step forward.
        if (i > 0)
            script << "song next\n";
        script << "play " << played[i] << "\nshot FFT Window "
               << folder / ("shot" + std::to_string(i) + ".png") << "\n";
    }
    script << "screenshot " << folder / "screen.png"
           << "\n";
    // Text still in the stream's buffer would be missing from the script the player reads.
    script.close();

    vxtest::PlayerRun run = vxtest::RunPlayer({args, folder / "", {}, "", 120});
    ASSERT_EQ(run.status, 0) << run.err;

    // Mode 1 matches "key 2" in the script: two cells per side, of which the last two stay black.
    // One object serves all three files, because the plug-ins keep running from song to song and
    // the strobe's state carries over.
    vxtest::ExpectedPicture expected(640, 480, depth.space, 1);
    expected.Place(0, CellPlugin::kScope);
    expected.Place(1, CellPlugin::kStrobe);
    for (int i = 0; i < 3; i++) {
        // Decodes the written file instead of reusing the samples from Music, since MP3 is lossy
        // and does not give them back exactly. The block source is new for each file, so counting
        // starts again at block 0.
        vxplay::DecodedAudio audio;
        vxplay::BlockSource blocks;
        std::string error;
        ASSERT_TRUE(vxplay::DecodeAudioFile(folder / files[i].name, audio, error)) << error;
        ASSERT_TRUE(vxplay::BlockSource::Make(std::move(audio), kBlock, blocks, error)) << error;
        for (int b = 0; b < played[i]; b++)
            expected.Feed(blocks.Block(b));

        std::vector<uint8> shot;
        int32 width = 0, height = 0;
        ASSERT_EQ(
            read_png_rgb24((folder / ("shot" + std::to_string(i) + ".png")).c_str(), &shot, &width, &height),
            B_OK);
        // The comparison below indexes the shot by the size of the expected picture, so the sizes
        // must agree first.
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        std::vector<uint8> want = expected.Rgb();
        // Counts pixels, not bytes: one that is wrong in all three colours adds 1, and a failure
        // reports a single figure.
        size_t differ = 0;
        for (size_t p = 0; p < want.size(); p += 3)
            differ += want[p] != shot[p] || want[p + 1] != shot[p + 1] || want[p + 2] != shot[p + 2];
        EXPECT_EQ(differ, 0u) << files[i].name << " in " << depth.bits << " bits: pixels that differ";
    }

    // This shot is of the whole screen, not the engine's window, and only its size is checked.
    std::vector<uint8> screen;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png_rgb24((folder / "screen.png").c_str(), &screen, &width, &height), B_OK);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

// The built-in setup's four-cell pattern repeats over every chain, so 16 and
// 64 cells are as full as 4: each cell shows what the cell of its place in the
// pattern shows (the same visual, drawing the same blocks at the same size),
// and none of the four is empty.
TEST(BuiltInSetupTest, EverySplitShowsAFullPicture) {
    ScratchFolder folder;
    ASSERT_TRUE(WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                               Music(44100 / 2, 2, 44100)));
    // 64 cells from the first block, so that every chain has drawn them all.
    const std::string script = "key 4\nplay 3\nshot FFT Window " + (folder / "64.png") +
                               "\nkey 3\nplay 2\nshot FFT Window " + (folder / "16.png") + "\n";
    std::ofstream(folder / "script.txt") << script;
    vxtest::PlayerRun run = vxtest::RunPlayer(
        {{"--headless", "--setup", "built-in", "--script", folder / "script.txt", folder / "tune.wav"},
         folder / "",
         {},
         "",
         120});
    ASSERT_EQ(run.status, 0) << run.err;

    // Key 4 gives 8 cells per side and key 3 gives 4, in the order the script takes the shots.
    const struct {
        int32 perSide;
        const char* shot;
    } splits[] = {{8, "64.png"}, {4, "16.png"}};
    for (const auto& split : splits) {
        SCOPED_TRACE(split.shot);
        std::vector<uint8> shot;
        int32 width = 0, height = 0;
        ASSERT_EQ(read_png_rgb24((folder / split.shot).c_str(), &shot, &width, &height), B_OK);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const int32 cellWidth = width / split.perSide, cellHeight = height / split.perSide;
        // Copies one cell out of the picture row by row. With 4 per side a cell is 160 x 120, so
        // cell 5 starts at 5 % 4 * 160 = 160 across and 5 / 4 * 120 = 120 down.
        auto pixels = [&](int32 cell) {
            std::vector<uint8> bytes;
            const int32 left = cell % split.perSide * cellWidth, top = cell / split.perSide * cellHeight;
            for (int32 y = top; y < top + cellHeight; y++) {
                const auto row = shot.begin() + (size_t(y) * size_t(width) + size_t(left)) * 3;
                bytes.insert(bytes.end(), row, row + size_t(cellWidth) * 3);
            }
            return bytes;
        };
        for (int32 first = 0; first < 4; first++) {
            const std::vector<uint8> model = pixels(first);
            // Without this, a picture that is black all over would pass the comparison below.
            EXPECT_TRUE(std::any_of(model.begin(), model.end(), [](uint8 v) { return v != 0; }))
                << "cell " << first << " is black";
            // Steps through the cells with the same place in the pattern: for first = 1 and 16
            // cells these are 5, 9 and 13. Comparing inside EXPECT_TRUE keeps the cells' bytes,
            // 57,600 each at this split, out of a failure message.
            for (int32 cell = first + 4; cell < split.perSide * split.perSide; cell += 4)
                EXPECT_TRUE(pixels(cell) == model) << "cell " << cell << " differs from cell " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PictureTest,
                         ::testing::Values(Depth{32, B_RGB32}, Depth{16, B_RGB16}, Depth{15, B_RGB15},
                                           Depth{8, B_CMAP8}),
                         [](const ::testing::TestParamInfo<Depth>& info) {
                             // Names each case after its depth, such as Bits16, so a failing depth
                             // shows in the test's name. The names must differ from each other and
                             // hold no spaces or dashes.
                             return "Bits" + std::to_string(info.param.bits);
                         });

} // namespace
