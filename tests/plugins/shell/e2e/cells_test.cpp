// bivane and flarion in the cells of the engine's split picture, in every depth
// the screen can have: the engine's picture and the screen pixel for pixel, and
// the turns of a cell chain on a driven clock.
#include <cstring>

#include "platform/graphics/Palette.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/interface/Bitmap.h"
#include "platform/server/AppServer.h"
#include "plugins/bivane/scope_renderer.h"
#include "plugins/flarion/strobe_renderer.h"
#include "tests/plugins/shell/e2e/engine_fixture.h"
#include "tests/plugins/shell/shell_test_support.h"

namespace plugins_in_engine {
namespace {

constexpr int32 kBlock = 1024;

uint8 NearestIndex(uint8 r, uint8 g, uint8 b) {
    return palette_index_for_color(r, g, b);
}

// What one cell of the picture must hold: the renderers' output for the frames
// the engine made, in the picture's colour space.
struct Expected {
    std::vector<uint8> bytes;

    static Expected Scope(shell::CellSize size, color_space space, uint32 color,
                          const std::vector<int16>& frame) {
        Expected e{std::vector<uint8>(size.Pixels() * size_t(bytes_per_pixel(space)))};
        EXPECT_EQ(bivane::RenderDirect(e.bytes.data(), size, space, color, NearestIndex, frame.data(),
                                       int32(frame.size())),
                  0);
        return e;
    }
    // The strobe after the given frames, one after the other.
    static Expected Strobe(shell::CellSize size, color_space space, uint32 color,
                           const std::vector<std::vector<int16>>& frames) {
        int32 lastAverage = 0, level = 0;
        for (const std::vector<int16>& frame : frames)
            flarion::UpdateStrobe(lastAverage, level, frame.data(), int32(frame.size()));
        Expected e{std::vector<uint8>(size.Pixels() * size_t(bytes_per_pixel(space)))};
        EXPECT_EQ(flarion::RenderDirect(e.bytes.data(), size, space, flarion::ScaledColor(color, level),
                                        NearestIndex),
                  0);
        return e;
    }
};

class CellsTest : public PluginsInEngine {
protected:
    // The bytes of one cell's region of the engine's picture (between frames).
    std::vector<uint8> Region(int32 cell) {
        BBitmap* picture = FFTVisualInspector::Bitmap(Engine());
        const size_t length = size_t(picture->BitsLength()) >> (2 * FFTVisualInspector::MiniMode(Engine()));
        const uint8* start = static_cast<const uint8*>(picture->Bits()) + size_t(cell) * length;
        return std::vector<uint8>(start, start + length);
    }

    // Checks the cell where the engine window shows it on the screen.
    void ExpectOnScreen(const Shot& shot, int32 cell, const std::vector<uint8>& region, shell::CellSize size,
                        color_space space) {
        const int32 perRow = 1 << FFTVisualInspector::MiniMode(Engine());
        const clipping_rect window = FFTVisualInspector::WindowBounds(Engine());
        const int32 left = window.left + (cell % perRow) * size.width;
        const int32 top = window.top + (cell / perRow) * size.height;
        const int32 bytes = bytes_per_pixel(space);
        for (int32 y = 0; y < size.height; y++)
            for (int32 x = 0; x < size.width; x++) {
                const uint8* row = region.data() + size_t(y) * size_t(size.width) * size_t(bytes);
                const rgb_color want = unpack_pixel(space, read_pixel(row, x, space));
                const rgb_color got = shot.At(left + x, top + y);
                if (got.red != want.red || got.green != want.green || got.blue != want.blue) {
                    ADD_FAILURE() << "cell " << cell << " pixel (" << x << ", " << y << ") on the screen";
                    return;
                }
            }
    }
};

class SplitPictureTest : public CellsTest, public ::testing::WithParamInterface<color_space> {
protected:
    void SetUp() override {
        CellsTest::SetUp();
        server_config config = server_config_from_environment();
        config.space = GetParam();
        ASSERT_EQ(app_server_configure(config), B_OK);
    }
};

// Four cells: bivane in 0 and 3 (white and green), flarion in 1 and 2 (white
// and orange). A loud tone, then a quiet one: the scopes show the quiet tone's
// spectrum, the strobes light up by the drop.
TEST_P(SplitPictureTest, EachCellShowsItsPlugIn) {
    const color_space space = GetParam();
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), 0, 0));
    Split(1);
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), 1, 0));
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), 2, 0));
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), 3, 0));
    WithLocked(Instance(3, 0), [](PluginWindow* w) { w->fColor = 0x00FF00FF; });
    WithLocked(Instance(2, 0), [](PluginWindow* w) { w->fColor = 0xFF800000; });
    ASSERT_TRUE(eventually([&] { return FFTVisualInspector::Connected(Engine()); }));
    ASSERT_EQ(FFTVisualInspector::Bitmap(Engine())->ColorSpace(), space);

    const std::vector<int16> loud = NoiseBlock(kBlock, 24000, 1);
    const std::vector<int16> quiet = NoiseBlock(kBlock, 9000, 2);
    ASSERT_EQ(Frame(loud), B_OK);
    ASSERT_EQ(Frame(quiet), B_OK);

    const shell::CellSize size = shell::CellSizeOf(Host().MiniBounds(2));
    ASSERT_EQ(size, (shell::CellSize{320, 240}));
    const std::vector<int16> loudFrame = SpectrumOf(loud), quietFrame = SpectrumOf(quiet);
    const Expected expected[4] = {
        Expected::Scope(size, space, 0xFFFFFFFF, quietFrame),
        Expected::Strobe(size, space, 0xFFFFFFFF, {loudFrame, quietFrame}),
        Expected::Strobe(size, space, 0xFF800000, {loudFrame, quietFrame}),
        Expected::Scope(size, space, 0x00FF00FF, quietFrame),
    };
    const Shot shot = Screen();
    for (int32 cell = 0; cell < 4; cell++) {
        const std::vector<uint8> region = Region(cell);
        EXPECT_TRUE(region == expected[cell].bytes) << "cell " << cell << " of the engine's picture";
        ExpectOnScreen(shot, cell, region, size, space);
    }
    // The strobes did light up, and the scopes are not a flat line.
    EXPECT_NE(expected[1].bytes, std::vector<uint8>(expected[1].bytes.size(), 0));
    EXPECT_NE(expected[0].bytes, Expected::Scope(size, space, 0xFFFFFFFF, Silence(kBlock)).bytes);
    SaveScreen("cells-" + std::to_string(int(space)));
}

INSTANTIATE_TEST_SUITE_P(Depths, SplitPictureTest, ::testing::Values(B_RGB32, B_RGB16, B_RGB15, B_CMAP8),
                         [](const auto& info) { return std::to_string(int(info.param)); });

// Sixty-four cells, each drawn by the plug-in of its parity, all in one frame.
TEST_F(CellsTest, EverySixtyFourthOfThePictureIsDrawn) {
    Split(3);
    for (int32 cell = 0; cell < kCellCount; cell++)
        ASSERT_TRUE(Host().AddSubscriber(cell % 2 ? Flarion() : Bivane(), cell, 0));
    const std::vector<int16> loud = NoiseBlock(kBlock, 30000, 3);
    const std::vector<int16> quiet = NoiseBlock(kBlock, 2000, 4);
    ASSERT_EQ(Frame(loud), B_OK);
    ASSERT_EQ(Frame(quiet), B_OK);
    const shell::CellSize size = shell::CellSizeOf(Host().MiniBounds(8));
    const color_space space = FFTVisualInspector::Bitmap(Engine())->ColorSpace();
    const Expected scope = Expected::Scope(size, space, 0xFFFFFFFF, SpectrumOf(quiet));
    const Expected strobe = Expected::Strobe(size, space, 0xFFFFFFFF, {SpectrumOf(loud), SpectrumOf(quiet)});
    for (int32 cell = 0; cell < kCellCount; cell++)
        EXPECT_TRUE(Region(cell) == (cell % 2 ? strobe : scope).bytes) << "cell " << cell;
}

// One cell, the chain bivane then flarion, both with a one-second turn.
TEST_F(CellsTest, TheTurnPassesAlongTheChainOnTheClock) {
    shell_test::DrivenClock clock;
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Flarion(), 0, 1));
    PluginWindow* bivane = Instance(0, 0);
    PluginWindow* flarion = Instance(0, 1);
    for (PluginWindow* w : {bivane, flarion})
        WithLocked(w, [](PluginWindow* w) { w->fTimeLimit = 1000; });
    const std::vector<int16> block = NoiseBlock(kBlock, 20000, 5);
    const shell::CellSize size = shell::CellSizeOf(Host().MiniBounds(1));
    const color_space space = FFTVisualInspector::Bitmap(Engine())->ColorSpace();
    const std::vector<uint8> scope = Expected::Scope(size, space, 0xFFFFFFFF, SpectrumOf(block)).bytes;
    const std::vector<uint8> strobe =
        Expected::Strobe(size, space, 0xFFFFFFFF, {SpectrumOf(block), Silence(kBlock)}).bytes;
    const std::vector<uint8> cleared(scope.size(), 0);

    struct Step {
        bigtime_t advance;
        const std::vector<int16>* block;
        PluginWindow* current; // after the frame
        const std::vector<uint8>* picture;
        const char* what;
    };
    const std::vector<int16> silence = Silence(kBlock);
    const Step steps[] = {
        {0, &block, bivane, &scope, "bivane draws its first turn"},
        {1'000'001, &block, flarion, &scope, "bivane's second ends; the cell keeps its picture"},
        {0, &block, nullptr, &scope, "flarion's first turn began at its construction and is over"},
        {0, &block, bivane, &scope, "back at the head, bivane starts a new turn"},
        {1'000'001, &block, flarion, &scope, "bivane's turn ends again"},
        {0, &block, flarion, &cleared, "flarion starts a new turn: its first frame compares with silence"},
        {0, &silence, flarion, &strobe, "and the drop to silence lights the cell"},
    };
    EXPECT_EQ(Region(0), cleared);
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        ASSERT_EQ(Frame(*step.block), B_OK);
        EXPECT_EQ(Current(0), step.current) << step.what;
        EXPECT_TRUE(Region(0) == *step.picture) << step.what;
    }
    EXPECT_EQ(Host().GetSubscriberCount(0), 2) << "giving the turn away removes nobody";
}

// Alone in its chain, an instance with a time limit skips one frame per turn,
// and that frame leaves the cell as it was.
TEST_F(CellsTest, AnInstanceAloneSkipsOneFramePerTurn) {
    shell_test::DrivenClock clock;
    ASSERT_TRUE(Host().AddSubscriber(Bivane(), 0, 0));
    PluginWindow* bivane = Instance(0, 0);
    WithLocked(bivane, [](PluginWindow* w) { w->fTimeLimit = 500; });
    const shell::CellSize size = shell::CellSizeOf(Host().MiniBounds(1));
    const color_space space = FFTVisualInspector::Bitmap(Engine())->ColorSpace();
    for (int turn = 0; turn < 3; turn++) {
        const std::vector<int16> block = NoiseBlock(kBlock, int16(6000 << turn), uint32(turn));
        const std::vector<uint8> scope = Expected::Scope(size, space, 0xFFFFFFFF, SpectrumOf(block)).bytes;
        ASSERT_EQ(Frame(block), B_OK);
        EXPECT_EQ(Current(0), bivane);
        EXPECT_TRUE(Region(0) == scope) << "turn " << turn;
        clock.Advance(500'001);
        ASSERT_EQ(Frame(Silence(kBlock)), B_OK);
        EXPECT_EQ(Current(0), nullptr) << "turn " << turn << " ended";
        EXPECT_TRUE(Region(0) == scope) << "the skipped frame drew nothing";
    }
    EXPECT_EQ(Host().GetSubscriberCount(0), 1);
}

} // namespace
} // namespace plugins_in_engine
