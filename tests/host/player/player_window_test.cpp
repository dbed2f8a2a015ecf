// The player's window: its keys, whichever of its views has the focus, and
// what it shows of the song.
#include "host/player/player_window.h"

#include <gtest/gtest.h>

#include "tests/platform/server/server_fixture.h"

namespace vxplay {
namespace {

TEST(PlayerWindowText, NamesAndTimes) {
    Song tagged;
    tagged.path = "/music/01 track.flac";
    tagged.title = "Wave";
    Song withArtist = tagged;
    withArtist.artist = "Someone";
    Song untagged;
    untagged.path = "/music/02 other.ogg";
    EXPECT_EQ(SongName(tagged), "Wave");
    EXPECT_EQ(SongName(withArtist), "Someone - Wave");
    EXPECT_EQ(SongName(untagged), "02 other.ogg");
    const std::pair<int64, const char*> clocks[] = {{0, "0:00"},    {59, "0:59"},      {61, "1:01"},
                                                    {600, "10:00"}, {3725, "1:02:05"}, {-1, "-:--"}};
    for (const auto& [seconds, text] : clocks)
        EXPECT_EQ(ClockText(seconds), text) << seconds;
}

class PlayerWindowTest : public ServerTest {};

TEST_F(PlayerWindowTest, SpaceNAndQDoWhatTheButtonsDo) {
    EventLog log;
    PlayerWindow::Actions actions;
    actions.setPaused = [&](bool paused) { log.Add(paused ? "pause" : "play"); };
    actions.next = [&] { log.Add("next"); };
    actions.visuals = [&] { log.Add("visuals"); };
    actions.closed = [&] { log.Add("closed"); };
    UseScreen(1024, 768, B_RGB32);
    for (bool playback : {true, false}) {
        SCOPED_TRACE(playback ? "free play" : "a script plays");
        auto* window = new PlayerWindow(BRect(0, 0, 1023, 767), actions, playback);
        window->Show();
        ASSERT_EQ(automation->WaitForIdle(), B_OK);
        // The focus on a button must not take the keys.
        ASSERT_EQ(automation->ClickView(automation->FindViewByLabel(window, "Visuals...")), B_OK);
        for (const char* key : {" ", "n", " ", "q"})
            ASSERT_EQ(automation->KeyPress(key), B_OK);
        ASSERT_EQ(automation->WaitForIdle(), B_OK);
        std::vector<std::string> expected = {"visuals", "pause", "next", "play", "closed"};
        if (!playback)
            expected = {"visuals", "closed"};
        EXPECT_EQ(log.Take(), expected);
        // It refuses to quit on its own; the player quits it.
        quit_window(window);
        ASSERT_EQ(automation->WaitForIdle(), B_OK);
        log.Take();
    }
}

} // namespace
} // namespace vxplay
