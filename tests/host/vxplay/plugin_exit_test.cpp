// A plug-in that calls exit() ends the player at once, with its status and
// one line; one that does so while it loads is left out with a line naming
// it, and the player plays on; one whose instantiate never returns cannot
// keep the player from ending.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

TEST(PluginExitTest, AnExitFromAPluginNeitherHangsThePlayerNorGoesUnsaid) {
    const struct {
        const char* image;
        const char* script;
        const char* says;
        int status;
        size_t lines;
    } cases[] = {
        // exit() on a render thread, in the middle of a frame.
        {VX_EXITS_IN_FRAME_IMAGE, "configure; add Plain; close FFT Configure; seconds 5",
         "exit(0) called on the thread", 0, 1},
        // exit() in its constructors: the load check refuses it.
        {VX_EXITS_ON_LOAD_IMAGE, "seconds 1", "call exit()", 0, 1},
        // The add fails (the panel's thread is held), and so would the quit.
        {VX_INSTANTIATE_HANGS_IMAGE, "configure; add Plain", "ending without it", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        ScratchFolder folder;
        const std::filesystem::path plugins = folder / "data/vortaxis/FFT Plugins";
        std::filesystem::create_directories(plugins);
        std::filesystem::copy_file(c.image, plugins / std::filesystem::path(c.image).filename());
        vxtest::PlayerRun run =
            vxtest::RunPlayer({{"--headless", "--demo", "--do", c.script},
                               folder / "",
                               {{"XDG_DATA_HOME", folder / "data"}, {"SDL_AUDIODRIVER", "dummy"}},
                               "",
                               60});
        EXPECT_FALSE(run.timedOut) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(vxtest::Lines(run.err).size(), c.lines) << run.err;
    }
}

} // namespace
