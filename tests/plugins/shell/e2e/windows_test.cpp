// bivane and flarion in the engine's separate chain: their own windows on the
// screen, when each shows its window, removal when a turn ends, and the close box.
#include <cstring>

#include "platform/graphics/Palette.h"
#include "plugins/bivane/scope_renderer.h"
#include "plugins/flarion/strobe_renderer.h"
#include "tests/plugins/shell/e2e/engine_fixture.h"
#include "tests/plugins/shell/shell_test_support.h"

namespace plugins_in_engine {
namespace {

constexpr int32 kBlock = 1024;
// Side in pixels of a window's content and of its bitmap, so a picture is 256 * 256 = 65536
// palette indices.
constexpr int32 kSide = 256;

class OwnWindowsTest : public PluginsInEngine {
protected:
    // Copies the bitmap's bytes, one palette index per pixel. The caller holds the window's lock,
    // so that no frame draws during the copy.
    static std::vector<uint8> Bitmap(PluginWindow* window) {
        const uint8* bits = static_cast<const uint8*>(window->fWindowBitmap->Bits());
        return std::vector<uint8>(bits, bits + window->fWindowBitmap->BitsLength());
    }

    // The window's content on the screen shows `picture` (palette indices) 1:1.
    void ExpectWindowShows(const Shot& shot, PluginWindow* window, const std::vector<uint8>& picture) {
        // The lock is needed only to read the position. Frame gives the content area in screen
        // coordinates, without the title tab, so its left top corner is picture pixel (0, 0).
        ASSERT_TRUE(window->Lock());
        const BRect frame = window->Frame();
        window->Unlock();
        const rgb_color* palette = system_palette();
        for (int32 y = 0; y < kSide; y++)
            for (int32 x = 0; x < kSide; x++) {
                const rgb_color want = palette[picture[size_t(y) * kSide + size_t(x)]];
                const rgb_color got = shot.At(int32(frame.left) + x, int32(frame.top) + y);
                if (got.red != want.red || got.green != want.green || got.blue != want.blue) {
                    // The first wrong pixel ends the check; a shifted picture could otherwise
                    // report thousands.
                    ADD_FAILURE() << "window pixel (" << x << ", " << y << ")";
                    return;
                }
            }
    }

    // IsValid looks the pointer up among the existing loopers without following it, so it can be
    // asked about a window that is already destroyed.
    bool Alive(PluginWindow* window) { return BLooper::IsValid(window); }
};

TEST_F(OwnWindowsTest, EachInstanceDrawsItsOwnWindow) {
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), -1, 0));
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), -1, 1));
    PluginWindow* bivane = Instance(-1, 0);
    PluginWindow* flarion = Instance(-1, 1);
    WithLocked(flarion, [](PluginWindow* w) {
        // Both windows open over x 200 to 455. Moved to 520, flarion's no longer overlaps
        // bivane's, and both can be read whole from one screenshot.
        w->MoveTo(520, 100);
        w->fColor = 0x40A0FF00;
    });
    const std::vector<int16> loud = NoiseBlock(kBlock, 24000, 1), quiet = NoiseBlock(kBlock, 9000, 2);
    ASSERT_EQ(Frame(loud), B_OK);
    ASSERT_EQ(Frame(quiet), B_OK);

    std::vector<uint8> scope(size_t(kSide) * kSide);
    // Rendered from the quiet block alone: nothing of the loud frame before it may remain in
    // bivane's bitmap.
    bivane::RenderWindowBitmap(scope.data(), palette_index_for_color(255, 255, 255), SpectrumOf(quiet).data(),
                               kBlock);
    // The strobe carries its average and level from block to block, so the expected level comes
    // from replaying both blocks from zero in the order the engine received them.
    int32 lastAverage = 0, level = 0;
    for (const std::vector<int16>& block : {loud, quiet}) {
        const std::vector<int16> frame = SpectrumOf(block);
        flarion::UpdateStrobe(lastAverage, level, frame.data(), kBlock);
    }
    // The level began at 0, so this proves that the replayed blocks really moved the strobe.
    ASSERT_GT(level, 0);
    const rgb_color lit = flarion::ScaledColor(0x40A0FF00, level);
    const std::vector<uint8> strobe(scope.size(), palette_index_for_color(lit.red, lit.green, lit.blue));

    WithLocked(bivane, [&](PluginWindow* w) {
        EXPECT_FALSE(w->IsHidden());
        EXPECT_TRUE(Bitmap(w) == scope);
    });
    WithLocked(flarion, [&](PluginWindow* w) {
        EXPECT_FALSE(w->IsHidden());
        EXPECT_TRUE(Bitmap(w) == strobe);
    });
    const Shot shot = Screen();
    ExpectWindowShows(shot, bivane, scope);
    ExpectWindowShows(shot, flarion, strobe);
    SaveScreen("windows");
}

// bivane shows its window on every frame, flarion only while it is hidden: after
// three frames one Hide hides flarion's window but not bivane's, and the next
// frame shows flarion's again.
TEST_F(OwnWindowsTest, BivaneShowsOnEveryFrameFlarionOnlyWhenHidden) {
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), -1, 0));
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), -1, 1));
    PluginWindow* bivane = Instance(-1, 0);
    PluginWindow* flarion = Instance(-1, 1);
    const std::vector<int16> block = ToneBlock(kBlock, 16, 9000);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(Frame(block), B_OK);
    // Show and Hide calls nest. A new window is hidden once, so bivane's three Shows leave two to
    // spare and one Hide does not hide it; flarion's single Show is undone by one Hide.
    for (PluginWindow* w : {bivane, flarion})
        WithLocked(w, [](PluginWindow* w) { w->Hide(); });
    WithLocked(bivane, [](PluginWindow* w) { EXPECT_FALSE(w->IsHidden()); });
    WithLocked(flarion, [](PluginWindow* w) { EXPECT_TRUE(w->IsHidden()); });
    ASSERT_EQ(Frame(block), B_OK);
    WithLocked(flarion,
               [](PluginWindow* w) { EXPECT_FALSE(w->IsHidden()) << "shown again by the next frame"; });
    // Once shown, one Hide is enough for flarion's window every time.
    WithLocked(flarion, [](PluginWindow* w) {
        w->Hide();
        EXPECT_TRUE(w->IsHidden());
    });
}

// In the separate chain a turn that ends ends the instance: the engine removes
// whoever answers B_TIMED_OUT, in the same frame, and the others go on.
TEST_F(OwnWindowsTest, AnInstanceWhoseTurnEndsIsRemoved) {
    // Time moves only through Advance, so the limit can be hit exactly, however long the frames
    // take.
    shell_test::DrivenClock clock;
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), -1, 0));
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), -1, 1));
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), -1, 2));
    PluginWindow* timed = Instance(-1, 0);
    PluginWindow* songs = Instance(-1, 1);
    PluginWindow* plain = Instance(-1, 2);
    // The limit of 1000 is reached when the clock has advanced by 1'000'000, a thousand clock
    // units to one of the limit. The third instance keeps both limits at 0, which means no limit.
    WithLocked(timed, [](PluginWindow* w) { w->fTimeLimit = 1000; });
    WithLocked(songs, [](PluginWindow* w) { w->fSongLimit = 1; });
    const std::vector<int16> block = ToneBlock(kBlock, 16, 9000);
    ASSERT_EQ(Frame(block), B_OK);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 3);

    // One change brings the song count to 1, which already ends a turn with a limit of 1, whereas
    // the time limit has to be exceeded.
    Host().FileChanged("/music/second.flac");
    WithLocked(plain, [](PluginWindow* w) { EXPECT_STREQ(w->Title(), "/music/second.flac"); });
    ASSERT_EQ(Frame(block), B_OK);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 2) << "the song limit ended flarion's turn";
    EXPECT_FALSE(Alive(songs));
    // The middle one of three was removed, so its two neighbours must now follow each other in the
    // chain.
    EXPECT_EQ(Instance(-1, 0), timed);
    EXPECT_EQ(Instance(-1, 1), plain);

    clock.Advance(1'000'000);
    ASSERT_EQ(Frame(block), B_OK);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 2) << "at the limit the turn goes on";
    clock.Advance(1);
    ASSERT_EQ(Frame(block), B_OK);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 1) << "past it, bivane's turn ended";
    EXPECT_FALSE(Alive(timed));
    EXPECT_EQ(Instance(-1, 0), plain);
    WithLocked(plain, [](PluginWindow* w) { EXPECT_TRUE(w->fAlive); });
}

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class CloseBoxTest : public OwnWindowsTest, public ::testing::WithParamInterface<const char*> {};

// The close box does not close the window; the next frame removes the instance.
TEST_P(CloseBoxTest, ClosingTheWindowRemovesTheInstanceAtTheNextFrame) {
    ASSERT_TRUE(Host().AddSubscriber(Host().Plugin(GetParam()), -1, 0));
    PluginWindow* window = Instance(-1, 0);
    const std::vector<int16> block = ToneBlock(kBlock, 16, 9000);
    ASSERT_EQ(Frame(block), B_OK);
    // No song change was sent in this test, so the window still has its first title, which is the
    // same for both plug-ins.
    ASSERT_EQ(fAutomation->ClickCloseBox("VivodaDidid"), B_OK);
    EXPECT_TRUE(Alive(window)) << "the window stays until the engine removes it";
    WithLocked(window, [](PluginWindow* w) {
        EXPECT_FALSE(w->fAlive);
        EXPECT_FALSE(w->IsHidden());
    });
    // The click only marks the instance as ended; it stays in the chain until a frame asks it to
    // draw.
    EXPECT_EQ(Host().GetSubscriberCount(-1), 1);
    ASSERT_EQ(Frame(block), B_OK);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 0);
    EXPECT_FALSE(Alive(window));
    EXPECT_EQ(fAutomation->FindWindow("VivodaDidid"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Images, CloseBoxTest, ::testing::Values("fft-vivodadidid", "fft-flarion"),
                         [](const auto& info) {
                             // Test names may not contain the hyphen of the ids. The character at
                             // index 4, just after "fft-", tells them apart: 'v' gives bivane, 'f'
                             // gives flarion.
                             return std::string(info.param[4] == 'v' ? "bivane" : "flarion");
                         });

} // namespace
} // namespace plugins_in_engine
