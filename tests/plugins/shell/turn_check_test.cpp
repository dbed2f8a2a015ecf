// The turn check of both window classes, in both variants (the own window and
// a cell of the engine's picture), on a clock the test drives.
#include <cstring>
#include <memory>

#include "tests/plugins/shell/shell_test_support.h"

namespace shell_test {
namespace {

constexpr bigtime_t kSecond = 1'000'000;

template <class W, bool Direct> struct Target {
    using Window = W;
    static constexpr bool kDirect = Direct;
};

using Targets = ::testing::Types<Target<VivodaDididWindow, false>, Target<VivodaDididWindow, true>,
                                 Target<StrobeWindow, false>, Target<StrobeWindow, true>>;

class TargetNames {
public:
    template <class T> static std::string GetName(int) {
        std::string name = std::is_same_v<typename T::Window, VivodaDididWindow> ? "Bivane" : "Flarion";
        return name + (T::kDirect ? "Direct" : "Window");
    }
};

template <class T> class TurnCheckTest : public ::testing::Test {
protected:
    using Window = typename T::Window;
    static constexpr uint8 kUntouched = 0x55;
    static constexpr int32 kCellSide = 16;

    void SetUp() override {
        fInstance = std::make_unique<Instance<Window>>();
        if (T::kDirect)
            Locked(Get(), [](Window* w) {
                return w->ScreenModified(BRect(0, 0, kCellSide - 1, kCellSide - 1), B_RGB32);
            });
    }

    Window* Get() { return fInstance->get(); }

    void SetLimits(int64 milliseconds, int32 songs) {
        Locked(Get(), [&](Window* w) {
            w->fTimeLimit = milliseconds;
            w->fSongLimit = songs;
            return 0;
        });
    }

    void Song() {
        char path[] = "/music/next.flac";
        Locked(Get(), [&](Window* w) {
            w->FileChange(path);
            return 0;
        });
    }

    template <class Field> Field Read(Field PluginWindow::*field) {
        return Locked(Get(), [&](Window* w) { return w->*field; });
    }

    bigtime_t Elapsed() {
        return Locked(Get(), [](Window* w) { return w->fTimer->ElapsedTime(); });
    }

    // One frame through the entry the engine would call; records whether it
    // wrote anything into its target.
    int32 Frame() {
        const std::vector<int16> frame = LevelFrame(300);
        int32 result;
        if (T::kDirect) {
            std::memset(fCell, kUntouched, sizeof(fCell));
            result = direct_window<Window>(fInstance->data(), fCell, frame.data(), int32(frame.size()));
            fDrew = !AllUntouched(reinterpret_cast<uint8*>(fCell), sizeof(fCell));
        } else {
            Locked(Get(), [](Window* w) {
                w->fView->Sync();
                std::memset(w->fWindowBitmap->Bits(), kUntouched, w->fWindowBitmap->BitsLength());
                return 0;
            });
            result = window_filter_window<Window>(fInstance->data(), frame.data(), int32(frame.size()),
                                                  ShowWindow::WhenHidden);
            fDrew = !Locked(Get(), [](Window* w) {
                return AllUntouched(static_cast<uint8*>(w->fWindowBitmap->Bits()),
                                    w->fWindowBitmap->BitsLength());
            });
        }
        return result;
    }

    static bool AllUntouched(const uint8* bytes, size_t length) {
        for (size_t i = 0; i < length; i++)
            if (bytes[i] != kUntouched)
                return false;
        return true;
    }

    DrivenClock fClock; // before the instance: its stopwatch starts on this clock
    std::unique_ptr<Instance<Window>> fInstance;
    int32 fCell[kCellSide * kCellSide];
    bool fDrew = false;
};

TYPED_TEST_SUITE(TurnCheckTest, Targets, TargetNames);

TYPED_TEST(TurnCheckTest, WithoutLimitsEveryFrameIsDrawn) {
    for (int frame = 0; frame < 20; frame++) {
        this->fClock.Advance(3600 * kSecond);
        this->Song();
        ASSERT_EQ(this->Frame(), B_OK) << "frame " << frame;
        EXPECT_TRUE(this->fDrew);
    }
}

TYPED_TEST(TurnCheckTest, TimeLimitEndsTheTurnOnceItIsExceeded) {
    this->SetLimits(1000, 0);
    EXPECT_EQ(this->Frame(), B_OK);
    this->fClock.Advance(kSecond);
    EXPECT_EQ(this->Frame(), B_OK) << "a stopwatch at exactly the limit still draws";
    this->fClock.Advance(1);
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
    EXPECT_FALSE(this->fDrew) << "the answering frame draws nothing";
    EXPECT_TRUE(this->Read(&PluginWindow::fYielded));

    // The next call starts a new turn with the stopwatch from zero.
    EXPECT_EQ(this->Frame(), B_OK);
    EXPECT_TRUE(this->fDrew);
    EXPECT_FALSE(this->Read(&PluginWindow::fYielded));
    EXPECT_EQ(this->Elapsed(), 0);
    this->fClock.Advance(kSecond);
    EXPECT_EQ(this->Frame(), B_OK);
    this->fClock.Advance(1);
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
}

TYPED_TEST(TurnCheckTest, SongLimitEndsTheTurnAfterThatManySongs) {
    this->SetLimits(0, 2);
    this->Song();
    EXPECT_EQ(this->Frame(), B_OK);
    this->Song();
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
    EXPECT_FALSE(this->fDrew);

    EXPECT_EQ(this->Frame(), B_OK) << "the next call starts a new turn";
    EXPECT_TRUE(this->fDrew);
    EXPECT_EQ(this->Read(&PluginWindow::fSongCount), 0);
    this->Song();
    EXPECT_EQ(this->Frame(), B_OK);
    this->Song();
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
}

TYPED_TEST(TurnCheckTest, FirstTurnCountsFromConstruction) {
    this->SetLimits(1000, 0);
    this->fClock.Advance(kSecond + 1);
    EXPECT_EQ(this->Frame(), B_TIMED_OUT) << "the wait before the first frame is part of the first turn";
    EXPECT_FALSE(this->fDrew);
    EXPECT_EQ(this->Frame(), B_OK);
    EXPECT_TRUE(this->fDrew);
}

TYPED_TEST(TurnCheckTest, ClosedWindowAnswersMinusOneOnEveryFrame) {
    this->SetLimits(1000, 2);
    ASSERT_EQ(this->Get()->PostMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_TRUE(eventually([&] { return !this->Read(&PluginWindow::fAlive); }));
    for (int frame = 0; frame < 3; frame++) {
        this->fClock.Advance(10 * kSecond);
        EXPECT_EQ(this->Frame(), B_ERROR);
        EXPECT_FALSE(this->fDrew);
    }
}

// The two variants differ when a time-limited turn starts again: the own window
// stops its stopwatch while the turn is given away and keeps the songs counted.
TYPED_TEST(TurnCheckTest, NewTimedTurnDiffersBetweenTheVariants) {
    this->SetLimits(1000, 5);
    this->Song();
    this->fClock.Advance(kSecond + 1);
    ASSERT_EQ(this->Frame(), B_TIMED_OUT);
    const bigtime_t atTimeout = this->Elapsed();
    this->fClock.Advance(7 * kSecond);
    if (TypeParam::kDirect)
        EXPECT_EQ(this->Elapsed(), atTimeout + 7 * kSecond);
    else
        EXPECT_EQ(this->Elapsed(), atTimeout) << "suspended while the turn is away";

    ASSERT_EQ(this->Frame(), B_OK);
    EXPECT_EQ(this->Read(&PluginWindow::fSongCount), TypeParam::kDirect ? 0 : 1);
    this->fClock.Advance(kSecond / 2);
    EXPECT_EQ(this->Elapsed(), kSecond / 2) << "the stopwatch runs again from zero";
}

// Both limits at once: the song limit ends a timed turn early. In a cell the
// next call starts a new turn for both limits. The own window's new timed turn
// keeps the songs counted, so it gives its turn away again at once (in the
// separate chain the first answer already removed it).
TYPED_TEST(TurnCheckTest, SongLimitEndsATimedTurnEarly) {
    this->SetLimits(60'000, 1);
    this->Song();
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
    this->fClock.Advance(kSecond);
    if (!TypeParam::kDirect) {
        EXPECT_EQ(this->Frame(), B_TIMED_OUT);
        EXPECT_EQ(this->Read(&PluginWindow::fSongCount), 1);
        EXPECT_EQ(this->Elapsed(), 0) << "the timed turn did restart";
        return;
    }
    EXPECT_EQ(this->Frame(), B_OK);
    EXPECT_EQ(this->Read(&PluginWindow::fSongCount), 0);
    EXPECT_EQ(this->Elapsed(), 0);
    this->fClock.Advance(60 * kSecond + 1);
    EXPECT_EQ(this->Frame(), B_TIMED_OUT);
}

// A cell subscriber that was never told its cell (or was told a space it does
// not draw) is removed by its first frame, and its buffer stays as it was.
template <class W> class DirectSpaceTest : public ::testing::Test {};
using Windows = ::testing::Types<VivodaDididWindow, StrobeWindow>;
TYPED_TEST_SUITE(DirectSpaceTest, Windows);

TYPED_TEST(DirectSpaceTest, DirectBeforeScreenModifiedOrInAnUnknownSpaceIsRefused) {
    DrivenClock clock;
    Instance<TypeParam> instance;
    const std::vector<int16> frame = LevelFrame(100);
    uint32 cell[64];
    auto direct = [&] {
        std::memset(cell, 0x55, sizeof(cell));
        return direct_window<TypeParam>(instance.data(), cell, frame.data(), int32(frame.size()));
    };
    auto untouched = [&] {
        for (uint32 word : cell)
            if (word != 0x55555555u)
                return false;
        return true;
    };
    EXPECT_EQ(direct(), B_ERROR);
    EXPECT_TRUE(untouched());
    for (color_space space : {B_RGB24, B_GRAY8, B_RGBA32, B_NO_COLOR_SPACE}) {
        Locked(instance.get(), [&](TypeParam* w) { return w->ScreenModified(BRect(0, 0, 7, 7), space); });
        EXPECT_EQ(direct(), B_ERROR) << "space " << space;
        EXPECT_TRUE(untouched()) << "space " << space;
    }
    if constexpr (std::is_same_v<TypeParam, StrobeWindow>) {
        // The strobe's level follows every frame let through, drawn or not.
        EXPECT_EQ(Locked(instance.get(), [](StrobeWindow* w) { return w->fLastAverage; }), 100);
    }
    Locked(instance.get(), [&](TypeParam* w) { return w->ScreenModified(BRect(0, 0, 7, 7), B_RGB32); });
    EXPECT_EQ(direct(), B_OK);
    EXPECT_FALSE(untouched());
}

} // namespace
} // namespace shell_test
