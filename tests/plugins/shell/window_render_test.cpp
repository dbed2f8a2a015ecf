// What the two window classes draw: the own window's bitmap pixel for pixel for
// frames whose pictures are known, and the cells of the engine's picture in
// every colour space the engine hands over.
#include <cstring>

#include "platform/graphics/PixelFormat.h"
#include "platform/interface/Screen.h"
#include "tests/plugins/shell/shell_test_support.h"

namespace shell_test {
namespace {

constexpr int32 kSide = 256;

uint8 ScreenIndex(uint8 r, uint8 g, uint8 b) {
    BScreen screen(B_MAIN_SCREEN_ID);
    return screen.IndexForColor(r, g, b, 255);
}

// The window bitmap after one frame through the window entry, or empty when the
// entry answered anything but 0.
template <class Window>
std::vector<uint8> WindowPicture(Instance<Window>& instance, const std::vector<int16>& frame) {
    const int32 result = window_filter_window<Window>(instance.data(), frame.data(), int32(frame.size()),
                                                      ShowWindow::WhenHidden);
    EXPECT_EQ(result, B_OK);
    if (result != B_OK)
        return {};
    return Locked(instance.get(), [](Window* w) {
        const uint8* bits = static_cast<const uint8*>(w->fWindowBitmap->Bits());
        return std::vector<uint8>(bits, bits + w->fWindowBitmap->BitsLength());
    });
}

// Where each column of a scope picture has its dot: the row of the one set
// pixel, -1 for none, -2 for more than one or one of another value.
std::vector<int32> DotRows(const std::vector<uint8>& picture, int32 width, int32 height, uint8 dot) {
    std::vector<int32> rows(size_t(width), -1);
    for (int32 x = 0; x < width; x++)
        for (int32 y = 0; y < height; y++) {
            const uint8 pixel = picture[size_t(y) * size_t(width) + size_t(x)];
            if (pixel == 0)
                continue;
            rows[size_t(x)] = (pixel == dot && rows[size_t(x)] == -1) ? y : -2;
        }
    return rows;
}

class BivaneWindowTest : public ::testing::Test {
protected:
    uint8 White() { return ScreenIndex(255, 255, 255); }
    Instance<VivodaDididWindow> fInstance;
};

TEST_F(BivaneWindowTest, SilenceIsOneLineAcrossTheMiddle) {
    const std::vector<uint8> picture = WindowPicture(fInstance, std::vector<int16>(512, 0));
    ASSERT_EQ(picture.size(), size_t(kSide * kSide));
    EXPECT_EQ(DotRows(picture, kSide, kSide, White()), std::vector<int32>(kSide, 128));
}

// Pair 0 is (top, bottom) and the middle pair (bottom, top), every other value
// 0: the halves start at the middle of the frame and wrap to its start in their
// middle column, so columns 0 and 128 show the middle pair and 64 and 192 pair 0.
TEST_F(BivaneWindowTest, EachHalfStartsAtTheMiddleOfTheFrameAndWrapsInItsMiddle) {
    for (int32 pairs : {128, 256, 300}) {
        const int32 middle = pairs / 2;
        std::vector<int16> frame = PairFrame(
            pairs, [&](int32 j) { return int16(j == 0        ? 32767
                                               : j == middle ? -32767
                                                             : 0); },
            [&](int32 j) {
                return int16(j == 0 ? -32767 : j == middle ? 32767 : 0);
            });
        const std::vector<int32> rows = DotRows(WindowPicture(fInstance, frame), kSide, kSide, White());
        ASSERT_EQ(rows.size(), size_t(kSide));
        EXPECT_EQ(rows[0], 255) << pairs << " pairs";
        EXPECT_EQ(rows[64], 0) << pairs << " pairs";
        EXPECT_EQ(rows[128], 0) << pairs << " pairs";
        EXPECT_EQ(rows[192], 255) << pairs << " pairs";
        for (int32 x = 0; x < kSide; x++) {
            if (x % 64 != 0) {
                EXPECT_EQ(rows[size_t(x)], 128) << "column " << x << ", " << pairs << " pairs";
            }
        }
    }
}

TEST_F(BivaneWindowTest, EveryFrameStartsFromBlackInTheChosenColour) {
    WindowPicture(fInstance, LevelFrame(20000, 256));
    for (uint32 color : {0x00FF0000u, 0x00FF00FFu}) {
        Locked(fInstance.get(), [&](VivodaDididWindow* w) { return w->fColor = color; });
        const std::vector<int32> rows = DotRows(WindowPicture(fInstance, std::vector<int16>(64, 0)), kSide,
                                                kSide, ScreenIndex(0, 255, 0));
        EXPECT_EQ(rows, std::vector<int32>(kSide, 128)) << std::hex << color;
    }
}

// The same frame in a 256 x 256 cell of an 8-bit picture gives the window's bytes.
TEST_F(BivaneWindowTest, AFullSizeEightBitCellMatchesTheWindow) {
    const std::vector<int16> frame = PairFrame(
        200, [](int32 j) { return int16(j * 160 - 16000); }, [](int32 j) { return int16(9000 - j * 90); });
    const std::vector<uint8> picture = WindowPicture(fInstance, frame);
    std::vector<uint8> cell(size_t(kSide * kSide), 0x55);
    Locked(fInstance.get(),
           [](VivodaDididWindow* w) { return w->ScreenModified(BRect(0, 0, 255, 255), B_CMAP8); });
    ASSERT_EQ(
        direct_window<VivodaDididWindow>(fInstance.data(), cell.data(), frame.data(), int32(frame.size())),
        B_OK);
    EXPECT_EQ(cell, picture);
}

class FlarionWindowTest : public ::testing::Test {
protected:
    // The level after a frame of magnitude `before` and then one of `after`.
    uint8 PictureAfter(int16 before, int16 after) {
        WindowPicture(fInstance, LevelFrame(before));
        const std::vector<uint8> picture = WindowPicture(fInstance, LevelFrame(after));
        EXPECT_EQ(picture.size(), size_t(kSide * kSide));
        for (uint8 pixel : picture)
            if (pixel != picture[0]) {
                ADD_FAILURE() << "the window is not one flat colour";
                break;
            }
        return picture.empty() ? 0 : picture[0];
    }
    Instance<StrobeWindow> fInstance;
};

TEST_F(FlarionWindowTest, TheWindowTakesTheColourScaledByTheDrop) {
    struct Case {
        int16 before, after;
        uint8 component; // of the default white, scaled
    } cases[] = {
        {1000, 0, 254}, // drop 1000: full level 255
        {256, 0, 127},  // level 128
        {100, 91, 3},   // drop 9, level 4
        {300, 300, 0},  // no drop
        {100, 400, 0},  // louder
        {0, 0, 0},      // silence
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureAfter(c.before, c.after), ScreenIndex(c.component, c.component, c.component))
            << c.before << " then " << c.after;
}

TEST_F(FlarionWindowTest, TheFirstFrameComparesWithSilenceAndIsBlack) {
    const std::vector<uint8> picture = WindowPicture(fInstance, LevelFrame(5000));
    EXPECT_EQ(picture, std::vector<uint8>(size_t(kSide * kSide), ScreenIndex(0, 0, 0)));
    EXPECT_EQ(Locked(fInstance.get(), [](StrobeWindow* w) { return w->fLastAverage; }), 5000);
}

TEST_F(FlarionWindowTest, AFrameGivenAwayLeavesTheLevelAsItWas) {
    DrivenClock clock;
    Instance<StrobeWindow> timed;
    Locked(timed.get(), [](StrobeWindow* w) { return w->fTimeLimit = 1; });
    WindowPicture(timed, LevelFrame(800));
    clock.Advance(1001);
    const std::vector<int16> quiet = LevelFrame(0);
    EXPECT_EQ(window_filter_window<StrobeWindow>(timed.data(), quiet.data(), int32(quiet.size()),
                                                 ShowWindow::WhenHidden),
              B_TIMED_OUT);
    EXPECT_EQ(Locked(timed.get(), [](StrobeWindow* w) { return w->fLastAverage; }), 800);
    // The next turn compares with the last frame it handled.
    EXPECT_EQ(WindowPicture(timed, quiet),
              std::vector<uint8>(size_t(kSide * kSide), ScreenIndex(254, 254, 254)));
}

// A cell of the engine's picture in each colour space it hands over: the whole
// W x H region and nothing beyond it.
struct SpaceCase {
    color_space space;
    int32 width, height;
};

class CellSpaceTest : public ::testing::TestWithParam<SpaceCase> {
protected:
    static constexpr uint8 kGuard = 0x55;

    // One frame into a cell of the case's size; the buffer holds one extra row
    // of guard bytes.
    template <class Window>
    std::vector<uint8> Cell(Instance<Window>& instance, const std::vector<int16>& frame, int32* result) {
        const SpaceCase c = GetParam();
        std::vector<uint8> buffer(size_t(c.width) * size_t(c.height + 1) * size_t(bytes_per_pixel(c.space)),
                                  kGuard);
        Locked(instance.get(), [&](Window* w) {
            return w->ScreenModified(BRect(0, 0, float(c.width - 1), float(c.height - 1)), c.space);
        });
        *result = direct_window<Window>(instance.data(), buffer.data(), frame.data(), int32(frame.size()));
        return buffer;
    }

    rgb_color PixelAt(const std::vector<uint8>& buffer, int32 x, int32 y) {
        const SpaceCase c = GetParam();
        const uint8* row = buffer.data() + size_t(y) * size_t(c.width) * size_t(bytes_per_pixel(c.space));
        return unpack_pixel(c.space, read_pixel(row, x, c.space));
    }

    // The colour as the space can hold it.
    rgb_color Stored(rgb_color c) { return unpack_pixel(GetParam().space, pack_pixel(GetParam().space, c)); }

    void ExpectGuardIntact(const std::vector<uint8>& buffer) {
        const SpaceCase c = GetParam();
        const size_t region = size_t(c.width) * size_t(c.height) * size_t(bytes_per_pixel(c.space));
        for (size_t i = region; i < buffer.size(); i++)
            if (buffer[i] != kGuard) {
                ADD_FAILURE() << "byte " << i - region << " past the region was written";
                return;
            }
    }
};

TEST_P(CellSpaceTest, FlarionFillsTheCellWithTheScaledColour) {
    Instance<StrobeWindow> instance;
    Locked(instance.get(), [](StrobeWindow* w) { return w->fColor = 0xFF8040FFu; });
    int32 result;
    Cell(instance, LevelFrame(1000), &result);
    const std::vector<uint8> buffer = Cell(instance, LevelFrame(0), &result);
    ASSERT_EQ(result, B_OK);
    const rgb_color expected = Stored(make_color(254, 127, 63));
    const SpaceCase c = GetParam();
    for (int32 y = 0; y < c.height; y++)
        for (int32 x = 0; x < c.width; x++)
            ASSERT_EQ(PixelAt(buffer, x, y), expected) << x << "," << y;
    ExpectGuardIntact(buffer);
}

TEST_P(CellSpaceTest, BivaneDrawsOneDotPerColumnOnBlack) {
    Instance<VivodaDididWindow> instance;
    Locked(instance.get(), [](VivodaDididWindow* w) { return w->fColor = 0x40C0FF00u; });
    const SpaceCase c = GetParam();
    // Left channel at the top, right channel at the bottom.
    const std::vector<int16> frame = PairFrame(
        64, [](int32) { return int16(32767); }, [](int32) { return int16(-32767); });
    int32 result;
    const std::vector<uint8> buffer = Cell(instance, frame, &result);
    ASSERT_EQ(result, B_OK);
    const rgb_color dot = Stored(make_color(0x40, 0xC0, 0xFF));
    const rgb_color black = Stored(make_color(0, 0, 0));
    const int32 half = c.width / 2;
    for (int32 y = 0; y < c.height; y++)
        for (int32 x = 0; x < c.width; x++) {
            const bool isDot = y == (x < half ? 0 : c.height - 1);
            ASSERT_EQ(PixelAt(buffer, x, y), isDot ? dot : black) << x << "," << y;
        }
    ExpectGuardIntact(buffer);
}

INSTANTIATE_TEST_SUITE_P(Spaces, CellSpaceTest,
                         ::testing::Values(SpaceCase{B_CMAP8, 80, 60}, SpaceCase{B_RGB16, 40, 30},
                                           SpaceCase{B_RGB15, 40, 30}, SpaceCase{B_RGBA15, 21, 15},
                                           SpaceCase{B_RGB32, 160, 120}, SpaceCase{B_RGB32, 5, 3}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.space)) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace shell_test
