// vxplay as a listener meets it: long files without the memory to match,
// folders and playlists, setups that put visuals up before the first block,
// and a plain run that says how to see what it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

// Makes interleaved samples. Dividing i by the channel count gives both samples of a stereo frame
// the same time, and i % 2 shifts the second tone of the right side by one radian, so the sides
// differ. The two sines add up to 12000 at most, well inside a short.
std::vector<short> Chord(size_t frames, int channels) {
    std::vector<short> values(frames * size_t(channels));
    for (size_t i = 0; i < values.size(); i++) {
        double t = double(i / size_t(channels));
        values[i] = short(6000 * (std::sin(t * 0.031) + std::sin(t * 0.113 + double(i % 2))));
    }
    return values;
}

// Reads the file unchanged, in binary; a file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own scratch folder with one second of stereo sound and an empty config
// folder, so no test sees files another has written.
class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vxplay::testing::WriteSoundFile(Tune(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                                    Chord(44100, 2)));
        std::filesystem::create_directories(fFolder / "config");
    }
    std::string Tune() const { return fFolder / "tune.wav"; }

    // A run that finds no setup of the user's unless the test puts one there.
    vxtest::PlayerRun Run(std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env = {}) {
        // Keeps a setup in the home folder of whoever runs the tests from changing the results.
        env.emplace_back("XDG_CONFIG_HOME", fFolder / "config");
        return vxtest::RunPlayer({args, fFolder / "", env, "", 120});
    }
    // Replaces any earlier setup. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the player starts.
    void UserSetup(const std::string& text) {
        std::filesystem::create_directories(fFolder / "config/vortaxis");
        std::ofstream(fFolder / "config/vortaxis/setup") << text;
    }

    ScratchFolder fFolder;
};

// The figure the issue asks for: three ten-minute FLACs against one of four
// seconds, played whole. Printed, and held to the goal of 20 MB apart.
TEST_F(ListenerTest, ResidentMemoryDoesNotGrowWithTheLengthOfTheFiles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory hides the player's";
#endif
    std::string shortSong = fFolder / "short.flac";
    std::string longSong = fFolder / "long-1.flac";
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(shortSong, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100,
                                                Chord(4 * 44100, 2)));
    {
        // One minute of stereo is 5,292,000 shorts, about 10 MB. Writing it ten times makes the
        // long file without holding ten minutes in memory here.
        std::vector<short> minute = Chord(60 * 44100, 2);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(longSong.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // The count is in frames, not samples: 60 * 44100 = 2,646,000 for each minute, whatever
        // the number of channels.
        for (int m = 0; m < 10; m++)
            ASSERT_EQ(sf_writef_short(file, minute.data(), 60 * 44100), 60 * 44100);
        // Closing completes the file, so it has to come before the copies are made.
        ASSERT_EQ(sf_close(file), 0);
    }
    for (const char* copy : {"long-2.flac", "long-3.flac"})
        std::filesystem::copy_file(longSong, fFolder / copy);
    // Both runs share these options, so only the files differ. A block of 65536 cuts ten minutes,
    // 26,460,000 frames, into about 404 blocks, and no visuals are set up to add memory of their
    // own.
    const std::vector<std::string> fast = {"--headless", "--fast", "--retrace", "none",
                                           "--block",    "65536",  "--setup",   "none"};
    // The checks are EXPECT because an ASSERT returns without a value, which a lambda that returns
    // the run cannot do.
    auto play = [&](std::vector<std::string> files) {
        std::vector<std::string> args = fast;
        args.insert(args.end(), files.begin(), files.end());
        vxtest::PlayerRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run;
    };
    vxtest::PlayerRun one = play({shortSong});
    vxtest::PlayerRun three = play({longSong, fFolder / "long-2.flac", fFolder / "long-3.flac"});
    std::printf("[ figures  ] peak resident memory: one 4-second FLAC %.1f MB, three 10-minute FLACs %.1f MB "
                "(%.1f s to play them)\n",
                double(one.peakKilobytes) / 1024, double(three.peakKilobytes) / 1024, three.seconds);
    // Ten minutes of 16-bit stereo decode to about 106 MB, so keeping even one long file whole
    // would break this limit. The peaks are in kilobytes, hence 20 * 1024.
    EXPECT_LT(three.peakKilobytes - one.peakKilobytes, 20 * 1024);
}

TEST_F(ListenerTest, FoldersAndPlaylistsPlayAndWhatBreaksIsNamedOnce) {
    std::filesystem::create_directories(fFolder / "album");
    std::filesystem::copy_file(Tune(), fFolder / "album/1 first.wav");
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(fFolder / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2,
                                                44100, Chord(2 * 44100, 2)));
    std::string whole = Bytes(fFolder / "whole.flac");
    // The first half keeps the FLAC header, so the file looks like sound at first and breaks only
    // part of the way through.
    std::ofstream(fFolder / "album/2 broken off.flac", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(fFolder / "album/3 not sound.mp3") << "words";
    std::ofstream(fFolder / "list.m3u") << "album/1 first.wav\nalbum/missing.wav\n";
    const std::vector<std::string> fast = {"--headless", "--fast", "--retrace", "none", "--setup", "none"};
    // A file that is not sound is left out with status 0 when a folder holds it, but gives status
    // 2 when named on the command line, even with a playable folder after it. In the first case
    // its line comes before that of the broken FLAC, although its name sorts later.
    const struct {
        std::vector<std::string> files;
        int status;
        std::vector<std::string> named; // each in a line of its own, in order
    } cases[] = {
        {{fFolder / "album"},
         0,
         {"3 not sound.mp3", "cannot decode '" + (fFolder / "album/2 broken off.flac")}},
        {{fFolder / "list.m3u", Tune()}, 0, {"missing.wav"}},
        {{fFolder / "album/3 not sound.mp3", fFolder / "album"}, 2, {"3 not sound.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files[0]);
        std::vector<std::string> args = fast;
        args.insert(args.end(), c.files.begin(), c.files.end());
        vxtest::PlayerRun run = Run(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> lines = vxtest::Lines(run.err);
        // The loop below indexes both lists with i, so a different count has to stop the test
        // here. It also catches a file that is named twice.
        ASSERT_EQ(lines.size(), c.named.size()) << run.err;
        for (size_t i = 0; i < lines.size(); i++)
            EXPECT_NE(lines[i].find(c.named[i]), std::string::npos) << lines[i];
    }
}

TEST_F(ListenerTest, ASetupPutsItsVisualsUpBeforeTheFirstBlock) {
    // Both runs get these same lines, once at the head of a script and once as a setup, so a
    // difference in the pictures can only come from the way they were applied.
    const std::string panel = "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\n"
                              "close FFT Configure\nkey 2\n";
    std::ofstream(fFolder / "setup.txt") << panel;
    std::ofstream(fFolder / "whole.txt") << panel << "play 5\nshot FFT Window whole.png\n";
    vxtest::PlayerRun scripted = Run({"--headless", "--script", fFolder / "whole.txt", Tune()});
    ASSERT_EQ(scripted.status, 0) << scripted.err;
    // The steps after the panel lines come through --do, with semicolons in place of line ends.
    vxtest::PlayerRun setUp = Run({"--headless", "--setup", fFolder / "setup.txt", "--do",
                                   "play 5; shot FFT Window setup.png", Tune()});
    ASSERT_EQ(setUp.status, 0) << setUp.err;
    std::vector<uint8> expected, got;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png_rgb24((fFolder / "whole.png").c_str(), &expected, &width, &height), B_OK);
    ASSERT_EQ(read_png_rgb24((fFolder / "setup.png").c_str(), &got, &width, &height), B_OK);
    EXPECT_EQ(got, expected) << "the setup's picture is the script's";
    // Two black pictures would be equal as well, so more than one byte in a hundred must be lit:
    // over 9216 of the 921,600 in a 640 x 480 picture.
    size_t lit = 0;
    for (uint8 value : got)
        lit += value != 0;
    EXPECT_GT(lit, got.size() / 100) << "the plug-ins drew";
}

TEST_F(ListenerTest, SetupsAreFoundCheckedAndLeftOutAsTheOptionsSay) {
    const std::string bad = "configure\nadd Zerivu\n";
    std::ofstream(fFolder / "bad.txt") << bad;
    // A script may say play, but a setup may not.
    std::ofstream(fFolder / "plays.txt") << "configure\nplay 1\n";
    const std::string userSetup = fFolder / "config/vortaxis/setup";
    // Status 1 stands for a setup line that failed when carried out, status 2 for a setup that is
    // missing or holds an action setups do not allow. The script cases show that a script ignores
    // the user's setup but still applies one given with --setup.
    const struct {
        const char* what;
        std::string user; // the user's setup file; empty: none
        std::vector<std::string> args;
        int status;
        std::string said; // part of the one line said; empty: nothing said
    } cases[] = {
        {"the built-in setup", "", {"--headless", "--fast", Tune()}, 0, ""},
        {"the user's setup",
         bad,
         {"--headless", "--fast", Tune()},
         1,
         "setup '" + userSetup + "' line 2 (add Zerivu)"},
        {"--setup none", bad, {"--headless", "--fast", "--setup", "none", Tune()}, 0, ""},
        {"a script starts empty", bad, {"--headless", "--do", "play 2", Tune()}, 0, ""},
        {"--setup with a script",
         "",
         {"--headless", "--setup", fFolder / "bad.txt", "--do", "play 2", Tune()},
         1,
         "setup '" + (fFolder / "bad.txt") + "' line 2 (add Zerivu): no plug-in 'Zerivu'"},
        {"not a panel action",
         "",
         {"--headless", "--setup", fFolder / "plays.txt", Tune()},
         2,
         "line 2: 'play' is not a panel or key action"},
        {"a missing setup",
         "",
         {"--headless", "--setup", fFolder / "none.txt", Tune()},
         2,
         fFolder / "none.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote, or its bad setup would also reach the cases that
        // expect none.
        std::filesystem::remove_all(fFolder / "config/vortaxis");
        if (!c.user.empty())
            UserSetup(c.user);
        vxtest::PlayerRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> lines = vxtest::Lines(run.err);
        // Searching for an empty string succeeds in any line, so silence needs a check of its own.
        if (c.said.empty()) {
            EXPECT_TRUE(lines.empty()) << run.err;
        } else {
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        }
    }
}

// No display and no sound card: one line says how to see a picture, one
// that there is no sound, and nothing of the sound library's own.
TEST_F(ListenerTest, APlainRunWithoutADisplaySaysHowToSeeAPicture) {
    // Without --headless the player has to notice by itself that there is no display. The empty
    // values override whatever the caller's environment holds, so the test runs the same on a
    // desktop.
    vxtest::PlayerRun run =
        Run({"--fast", "--setup", "none", Tune()},
            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"VX_BACKEND", ""}, {"SDL_AUDIODRIVER", ""}});
    EXPECT_EQ(run.status, 0) << run.err;
    size_t told = 0;
    for (const std::string& line : vxtest::Lines(run.err)) {
        // Searching backwards from position 0 can match only at the start of the line, so this
        // tests the prefix.
        EXPECT_EQ(line.rfind("vxplay: ", 0), 0u) << "not vxplay's own: " << line;
        // A line counts only if it holds all three phrases, so advice spread over several lines
        // does not pass.
        told += line.find("without a picture") != std::string::npos &&
                line.find("--render") != std::string::npos && line.find("screenshot") != std::string::npos;
    }
    EXPECT_EQ(told, 1u) << run.err;
}

TEST(PlayerVersionAndHelp, SayWhatTheyShould) {
    vxtest::PlayerRun version = vxtest::RunPlayer({{"--version"}, "", {}, "", 60});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vxplay ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
    vxtest::PlayerRun help = vxtest::RunPlayer({{"--help"}, "", {}, "", 60});
    EXPECT_EQ(help.status, 0);
    // Each search starts where the last heading was found, which checks the order as well as the
    // presence. A missing heading leaves the position alone, so the ones after it are still looked
    // for and one gap gives one failure.
    size_t at = 0;
    for (const char* heading : {"\nPlaying:\n", "--block N", "\nPicture:\n", "--screen WxHxD",
                                "\nScripts and setups:\n", "--setup FILE|none", "\nOther:\n", "--version"}) {
        size_t found = help.out.find(heading, at);
        EXPECT_NE(found, std::string::npos) << heading << " in order in\n" << help.out;
        at = found == std::string::npos ? at : found;
    }
}

} // namespace
