// Script actions as a user would see their effect, and actions that cannot
// be carried out, each ending the run with a message naming its line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One second of a loud chord: 43 blocks of 1024 frames.
        std::vector<short> music(44100);
        for (size_t i = 0; i < music.size(); i++)
            music[i] = short(9000 * (std::sin(double(i) * 0.031) + std::sin(double(i) * 0.113)));
        ASSERT_TRUE(
            vxplay::testing::WriteSoundFile(Tune(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, music));
    }
    std::string Tune() const { return fFolder / "tune.wav"; }

    vxtest::PlayerRun Run(const std::string& script, std::vector<std::string> files,
                          int timeoutSeconds = 120) {
        std::ofstream(fFolder / "script.txt") << script;
        std::vector<std::string> args = {"--headless", "--script", fFolder / "script.txt"};
        args.insert(args.end(), files.begin(), files.end());
        return vxtest::RunPlayer({args, fFolder / "", {}, "", timeoutSeconds});
    }

    struct Picture {
        std::vector<uint8> rgb;
        int32 width = 0, height = 0;
        // Pixels of the rectangle that are not black, and how many of those are `color`.
        std::pair<size_t, size_t> Lit(int32 left, int32 top, int32 right, int32 bottom,
                                      rgb_color color) const {
            size_t lit = 0, matching = 0;
            for (int32 y = top; y <= bottom; y++)
                for (int32 x = left; x <= right; x++) {
                    const uint8* p = &rgb[(size_t(y) * width + x) * 3];
                    if (p[0] || p[1] || p[2]) {
                        lit++;
                        matching += p[0] == color.red && p[1] == color.green && p[2] == color.blue;
                    }
                }
            return {lit, matching};
        }
    };
    Picture Read(const std::string& name) {
        Picture picture;
        EXPECT_EQ(read_png_rgb24((fFolder / name).c_str(), &picture.rgb, &picture.width, &picture.height),
                  B_OK)
            << name;
        return picture;
    }

    ScratchFolder fFolder;
};

TEST_F(ScriptTest, SettingsColourRemovalAndTheSeparateChainShowOnTheScreen) {
    // The panel works from below the engine window, clear of its picture.
    vxtest::PlayerRun run = Run("configure\n"
                                "move FFT Configure 300 610\n"
                                "add Bivane\n"
                                "front FFT Configure\n"
                                "select active 0\n"
                                "click Configure...\n"
                                "set \"File Change\" 7\n"
                                "color 0xff000000\n"
                                "click Apply\n"
                                "play 3\n"
                                "shot FFT Window red.png\n"
                                "front FFT Configure\n"
                                "remove 0\n"
                                "play 2\n"
                                "shot FFT Window removed.png\n"
                                "tab Independant\n"
                                "add Flarion\n"
                                "song next\n"
                                "play 2\n"
                                "shot " +
                                    Tune() +
                                    " strobe.png\n"
                                    "screenshot before.png\n"
                                    "move FFT Configure 500 300\n"
                                    "screenshot after.png\n"
                                    "quit\n"
                                    "play 1000\n",
                                {Tune(), Tune()});
    ASSERT_EQ(run.status, 0) << run.err;

    // The scope draws in the colour picked in its settings.
    auto [lit, red] = Read("red.png").Lit(0, 0, 639, 479, make_color(255, 0, 0, 255));
    EXPECT_GT(lit, 300u);
    EXPECT_EQ(red, lit);
    // Taken out of its cell, it draws no more: the cell keeps its last
    // picture while the next blocks go by.
    Picture frozen = Read("removed.png");
    EXPECT_TRUE(frozen.rgb == Read("red.png").rgb);
    // The strobe of the separate chain has a window of its own, titled with
    // the file playing.
    Picture strobe = Read("strobe.png");
    EXPECT_EQ(strobe.width, 256);
    EXPECT_EQ(strobe.height, 256);
    // The panel's content went where its tab was dragged.
    Picture before = Read("before.png"), after = Read("after.png");
    ASSERT_EQ(before.width, 1024);
    ASSERT_EQ(after.width, 1024);
    for (int32 dy = 0; dy < 40; dy += 13)
        for (int32 dx = 0; dx < 40; dx += 13) {
            const uint8* was = &before.rgb[(size_t(610 + dy) * 1024 + 300 + dx) * 3];
            const uint8* is = &after.rgb[(size_t(300 + dy) * 1024 + 500 + dx) * 3];
            EXPECT_TRUE(was[0] == is[0] && was[1] == is[1] && was[2] == is[2]) << dx << "," << dy;
        }
}

// The engine window opens over the panel with the first cell plug-in; the
// panel's actions bring it back to the front as a person would.
TEST_F(ScriptTest, PanelActionsWorkWhileTheEngineWindowCoversThePanel) {
    vxtest::PlayerRun run = Run("configure\nadd Bivane\nadd Flarion\nselect active 1\nscreen 2\n"
                                "add Bivane\nscreen 1\nremove 0\nshot FFT Configure panel.png\n",
                                {Tune()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The shot shows the panel itself (its text gives many shades), not the
    // engine's picture over it.
    Picture panel = Read("panel.png");
    EXPECT_EQ(panel.width, 441);
    std::set<uint32> shades;
    for (size_t i = 0; i + 2 < panel.rgb.size(); i += 3)
        shades.insert(uint32(panel.rgb[i]) << 16 | uint32(panel.rgb[i + 1]) << 8 | panel.rgb[i + 2]);
    EXPECT_GT(shades.size(), 20u);
}

// The engine window opens over the panel with its first plug-in; `close`
// brings the panel to the front first, so that its click lands on the
// panel's close box and not on the engine window's (which would stop the
// music).
TEST_F(ScriptTest, CloseBringsItsWindowToTheFrontFirst) {
    vxtest::PlayerRun run = Run("configure\nadd Bivane\nclose FFT Configure\nplay 3\n"
                                "shot FFT Window after.png\n",
                                {Tune()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "the engine window must still be open";
    auto [lit, unused] = Read("after.png").Lit(0, 0, 639, 479, make_color(0, 0, 0, 255));
    (void)unused;
    EXPECT_GT(lit, 300u) << "the scope drew after the panel was closed";
}

TEST_F(ScriptTest, AnActionThatCannotBeCarriedOutNamesItsLineAndEndsTheRun) {
    const struct {
        const char* script;
        bool withFile;
        const char* said;
    } cases[] = {
        {"configure\nadd Zerivu\n", true, "line 2 (add Zerivu): no plug-in 'Zerivu' is available"},
        {"play 1\nkey 2\n", true, "line 2 (key 2): no window 'FFT Window' is shown"},
        {"play 1\n", false, "line 1 (play 1): there is no file to play"},
        {"play 40\nplay 5\n", true, "line 2 (play 5): '"},
        {"song next\n", true, "line 1 (song next): there is no file after"},
        {"click Nothing\n", true, "line 1 (click Nothing): no shown window has anything labelled 'Nothing'"},
        {"configure\ntab Independant\nscreen 3\n", true, "line 3 (screen 3): the panel shows no screen menu"},
        {"configure\nremove 0\n", true, "line 2 (remove 0): the Active list has no row 0"},
        {"close Nowhere\n", true, "line 1 (close Nowhere): no window 'Nowhere' is shown"},
        // Greyed out until a row is chosen.
        {"configure\nclick About...\nquit\n", true, "line 2 (click About...): 'About...' is disabled"},
        // The panel's thread waits in the alert holding the panel's lock.
        {"configure\nselect available 0\nclick About...\nshot FFT Configure panel.png\n", true,
         "line 4 (shot FFT Configure panel.png): 'FFT Configure' waits for its alert to be answered"},
        // The pointer cannot take a window's tab off the screen.
        {"configure\nmove FFT Configure 5000 5000\nadd Bivane\n", true,
         "line 2 (move FFT Configure 5000 5000): moving 'FFT Configure' by its tab: bad value"},
    };
    for (const auto& c : cases) {
        vxtest::PlayerRun run =
            Run(c.script, c.withFile ? std::vector<std::string>{Tune()} : std::vector<std::string>{});
        EXPECT_EQ(run.status, 1) << c.script << run.err;
        std::vector<std::string> lines = vxtest::Lines(run.err);
        EXPECT_EQ(lines.size(), 1u) << c.script << run.err;
        if (lines.empty())
            continue;
        EXPECT_NE(lines[0].find(std::string("script '") + (fFolder / "script.txt") + "' " + c.said),
                  std::string::npos)
            << lines[0];
    }
}

} // namespace

// A panel showing an about box holds its own lock while it waits for the
// answer; however the run ends, the box goes with it.
TEST_F(ScriptTest, TheRunEndsWhileAnAboutBoxIsOpen) {
    const struct {
        const char* how;
        const char* ending;
    } cases[] = {
        {"quit", "quit\n"},
        {"the engine window closed", "close FFT Window\n"},
        {"the file played out", "play 43\n"},
        {"the script ran out", ""},
    };
    for (const auto& c : cases) {
        vxtest::PlayerRun run = Run(
            std::string("configure\nadd Bivane\nfront FFT Configure\nselect available 0\nclick About...\n") +
                c.ending,
            {Tune()}, 30);
        EXPECT_FALSE(run.timedOut) << c.how;
        EXPECT_EQ(run.status, 0) << c.how << ": " << run.err;
    }
}
