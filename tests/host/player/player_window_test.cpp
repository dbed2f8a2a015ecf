// The player's window: its keys, whichever of its views has the focus, and
// what it shows of the song.
#include "host/player/player_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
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

// Every one of the player's keys, pressed through the server's input in a
// window of another kind: one whose focus view takes no key (as the engine
// window's), one with no focus at all, and one typing into a text field, which
// keeps them all.
TEST_F(PlayerWindowTest, ThePlayersKeysWorkInEveryWindowButATextField) {
    EventLog log;
    PlayerWindow::Actions actions;
    actions.setPaused = [&](bool paused) { log.Add(paused ? "pause" : "play"); };
    actions.next = [&] { log.Add("next"); };
    actions.previous = [&] { log.Add("previous"); };
    actions.seek = [&](int32 seconds) { log.Add("seek " + std::to_string(seconds)); };
    actions.volume = [&](int32 steps) { log.Add("volume " + std::to_string(steps)); };
    actions.mute = [&] { log.Add("mute"); };
    actions.leaveFullScreen = [&] { log.Add("window"); };
    actions.closed = [&] { log.Add("closed"); };
    UseScreen(1024, 768, B_RGB32);
    auto* player = new PlayerWindow(BRect(0, 0, 1023, 767), actions, true);
    player->TakeOtherWindowsKeys(true);
    player->Show();

    auto* focused = new BWindow(BRect(50, 50, 349, 249), "picture", B_TITLED_WINDOW, 0);
    auto* idle = new BView(focused->Bounds(), "idle", B_FOLLOW_ALL, 0);
    focused->AddChild(idle);
    auto* typing = new BWindow(BRect(400, 50, 699, 249), "typing", B_TITLED_WINDOW, 0);
    auto* field = new BTextControl(BRect(10, 10, 280, 34), "field", "Name", "", nullptr);
    typing->AddChild(field);
    auto* empty = new BWindow(BRect(50, 300, 349, 499), "empty", B_TITLED_WINDOW, 0);
    for (BWindow* window : {focused, typing, empty})
        window->Show();
    ASSERT_TRUE(BLooper::LockLooper(focused));
    idle->MakeFocus(true);
    focused->Unlock();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);

    const std::string keys[] = {" ",
                                "n",
                                "p",
                                std::string(1, char(B_LEFT_ARROW)),
                                std::string(1, char(B_RIGHT_ARROW)),
                                std::string(1, char(B_UP_ARROW)),
                                std::string(1, char(B_DOWN_ARROW)),
                                "m",
                                std::string(1, char(B_ESCAPE)),
                                " ",
                                "x",
                                "q"};
    const std::vector<std::string> done = {"pause",     "next", "previous", "seek -5", "seek 5", "volume 1",
                                           "volume -1", "mute", "window",   "play",    "closed"};
    for (const char* title : {"picture", "empty"}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(automation->Front(title), B_OK);
        for (const std::string& key : keys)
            ASSERT_EQ(automation->KeyPress(key.c_str()), B_OK);
        ASSERT_EQ(automation->WaitForIdle(), B_OK);
        EXPECT_EQ(log.Take(), done);
    }

    // F1 lists the keys in a window of their own (another function key does
    // not, though its bytes are the same); closed, h brings it back.
    EXPECT_EQ(automation->FindWindow(kKeysWindowTitle), nullptr);
    ASSERT_EQ(automation->FunctionKeyPress(B_F2_KEY), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(automation->FindWindow(kKeysWindowTitle), nullptr) << "after F2";
    ASSERT_EQ(automation->FunctionKeyPress(B_F1_KEY), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_NE(automation->FindWindow(kKeysWindowTitle), nullptr) << "after F1";
    ASSERT_EQ(automation->ClickCloseBox(kKeysWindowTitle), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    const std::vector<std::string> closed = automation->WindowTitles();
    EXPECT_EQ(std::find(closed.begin(), closed.end(), kKeysWindowTitle), closed.end()) << "closed";
    ASSERT_EQ(automation->Front("empty"), B_OK);
    ASSERT_EQ(automation->KeyPress("h"), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    const std::vector<std::string> shown = automation->WindowTitles();
    EXPECT_NE(std::find(shown.begin(), shown.end(), kKeysWindowTitle), shown.end()) << "after h";
    EXPECT_TRUE(log.Take().empty());

    // Typed into the field, they are text; Escape and the arrows too stay
    // there.
    ASSERT_EQ(automation->TypeText(field->TextView(), " npmq"), B_OK);
    for (const std::string& key : keys)
        ASSERT_EQ(automation->KeyPress(key.c_str()), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_TRUE(log.Take().empty());
    ASSERT_TRUE(BLooper::LockLooper(typing));
    EXPECT_EQ(std::string(field->Text()).substr(0, 5), " npmq");
    typing->Unlock();

    // Once the player stops taking them, they go nowhere.
    player->TakeOtherWindowsKeys(false);
    ASSERT_EQ(automation->Front("empty"), B_OK);
    ASSERT_EQ(automation->KeyPress("q"), B_OK);
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_TRUE(log.Take().empty());
}

} // namespace
} // namespace vxplay
