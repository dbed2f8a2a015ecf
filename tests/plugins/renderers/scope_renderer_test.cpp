/*
 * Checks a renderer that clears a cell to zero and plots an interleaved stereo frame as one dot
 * per column, left channel in the left half and right channel in the right half. DrawCell draws
 * into a fresh guarded buffer and reads the pixels back as 32-bit values, Dots builds the expected
 * picture from one row per column, and DescribeDifference compares the two, so one table serves 8,
 * 16 and 32 bit cells. The window bitmap and the per-depth methods are also called directly.
 * FakePalette's counters are static, so they tell something only about the draws since the last
 * reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plugins/bivane/scope_renderer.h"
#include "tests/plugins/renderers/render_test_support.h"

namespace {

using namespace render_test;

constexpr uint32 kWhite = 0xFFFFFFFF;

// A drawn cell, read back as one 32-bit value per pixel.
struct Drawn {
    int32 result = 0;
    std::vector<uint32> pixels;
};

// Draws one frame into a fresh cell whose bytes all hold 0x5A, so that a pixel
// the renderer forgot to clear shows, and checks the guards around it.
Drawn DrawCell(color_space space, CellSize size, uint32 color, const int16* frame, int32 count) {
    // The rows are packed, with no padding after them, so the rear guard begins right behind the
    // last pixel and a write even one pixel too far shows up in GuardsIntact().
    GuardedBuffer buffer(size.Pixels() * PixelBytes(space));
    // Reset before each draw, so that the call count and last colour a test reads afterwards
    // belong to this frame alone.
    FakePalette::Reset();
    Drawn drawn;
    drawn.result = bivane::RenderDirect(buffer.Bits(), size, space, color, FakePalette::Index, frame, count);
    EXPECT_TRUE(buffer.GuardsIntact()) << SpaceName(space) << " " << size.width << "x" << size.height;
    drawn.pixels = buffer.Pixels(PixelBytes(space));
    return drawn;
}

Drawn DrawCell(color_space space, CellSize size, uint32 color, const std::vector<int16>& frame) {
    return DrawCell(space, size, color, frame.data(), int32(frame.size()));
}

// White as each space stores it.
uint32 WhiteIn(color_space space) {
    switch (space) {
    case B_CMAP8:
        // White gets index 1 here: 255 * (3 + 5 + 7) is a multiple of 255, which leaves 1 + 0. The
        // spaces below drop alpha and unused bits, hence 0x7FFF and 0x00FFFFFF rather than all
        // ones.
        return FakePalette::Expected(255, 255, 255);
    case B_RGB15:
    case B_RGBA15:
        return 0x7FFF;
    case B_RGB16:
        return 0xFFFF;
    default:
        return 0x00FFFFFF;
    }
}

// Black everywhere but one dot per column, at rows[column].
std::vector<uint32> Dots(CellSize size, const std::vector<int32>& rows, uint32 value) {
    // The background is 0 in every space, palette index 0 included, so black is not looked up in
    // the palette. `rows` needs an entry for each column, within 0 to height - 1, as the indexing
    // below checks neither.
    std::vector<uint32> image(size.Pixels(), 0);
    for (int32 x = 0; x < size.width; x++)
        image[size_t(rows[x]) * size_t(size.width) + x] = value;
    return image;
}

std::vector<int32> SameRow(CellSize size, int32 row) {
    return std::vector<int32>(size.width, row);
}

// Own window first, then cells of odd and even sizes, down to one pixel.
const CellSize kSizes[] = {{256, 256}, {1, 1},   {1, 4},   {2, 2},     {3, 5},    {5, 3},
                           {7, 4},     {33, 17}, {64, 48}, {160, 120}, {161, 121}};

// The trace lasts until the end of the enclosing block, so it has to stand inside the innermost
// loop over sizes to name the cell that failed.
#define TRACE_CELL(space, size)                                                                              \
    SCOPED_TRACE(testing::Message() << SpaceName(space) << " " << (size).width << "x" << (size).height)

// The middle row is height >> 1, which for an even height is the lower of the two central rows:
// height 4 gives row 2, height 5 also gives row 2, and height 1 gives row 0.
TEST(ScopeRenderer, ZeroFrameDrawsOneLineOnTheMiddleRow) {
    const std::vector<int16> zeros(64, 0);
    for (color_space space : kDrawnSpaces) {
        for (CellSize size : kSizes) {
            TRACE_CELL(space, size);
            const Drawn drawn = DrawCell(space, size, kWhite, zeros);
            EXPECT_EQ(drawn.result, 0);
            EXPECT_EQ(DescribeDifference(Dots(size, SameRow(size, size.height >> 1), WhiteIn(space)),
                                         drawn.pixels, size.width),
                      "");
        }
    }
}

// Left channel full up, right channel full down: the halves meet at width / 2,
// so an odd width gives the right half the extra column.
TEST(ScopeRenderer, ExtremesReachTheTopAndBottomRowsOfTheirHalf) {
    struct Case {
        int16 left, right;
        bool leftOnTop, rightOnTop;
    };
    const Case cases[] = {{32767, 32767, true, true},
                          {-32767, -32767, false, false},
                          {32767, -32767, true, false},
                          {-32767, 32767, false, true}};
    for (const Case& c : cases) {
        std::vector<int16> frame;
        // Values are interleaved left, right; 32 equal pairs make the picture independent of which
        // pair a column reads, so only the choice of channel is tested.
        for (int i = 0; i < 32; i++)
            frame.insert(frame.end(), {c.left, c.right});
        for (color_space space : kDrawnSpaces) {
            for (CellSize size : kSizes) {
                TRACE_CELL(space, size);
                std::vector<int32> rows(size.width);
                for (int32 x = 0; x < size.width; x++) {
                    // At width 1 the left half is empty (1 / 2 is 0), so the only column shows the
                    // right channel. At width 5 columns 0 and 1 are left, 2 to 4 right.
                    const bool top = x < size.width / 2 ? c.leftOnTop : c.rightOnTop;
                    rows[x] = top ? 0 : size.height - 1;
                }
                const Drawn drawn = DrawCell(space, size, kWhite, frame);
                EXPECT_EQ(drawn.result, 0);
                EXPECT_EQ(DescribeDifference(Dots(size, rows, WhiteIn(space)), drawn.pixels, size.width), "");
            }
        }
    }
}

// The expected rows follow (height >> 1) + floor(-value * height / 65536), held within the cell.
// At height 256, value 1 gives floor(-0.004) = -1 and row 127, while -1 gives floor(0.004) = 0 and
// row 128; truncating toward zero would put both on 128. The clamp matters for odd heights: 32767
// at height 3 gives 1 - 2 = -1, which becomes row 0.
TEST(ScopeRenderer, DotHeightRoundsTowardMinusInfinityAndIsClamped) {
    struct Case {
        int16 value;
        int32 height, row;
    };
    const Case cases[] = {
        {0, 256, 128},      {32767, 256, 0}, {-32767, 256, 255}, {1, 256, 127},    {-1, 256, 128},
        {256, 256, 127},    {257, 256, 126}, {-255, 256, 128},   {-256, 256, 129}, {16384, 256, 64},
        {-16384, 256, 192}, {32767, 1, 0},   {-32767, 1, 0},     {32767, 2, 0},    {-32767, 2, 1},
        {32767, 3, 0},      {-32767, 3, 2},  {10000, 3, 0},      {-10000, 3, 1},   {32767, 480, 0},
        {-32767, 480, 479}, {100, 480, 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " height " << c.height);
        const CellSize size{3, c.height};
        // Eight equal values again, so all three columns must land on the same row whatever the
        // walk through the frame does.
        const Drawn drawn = DrawCell(B_RGB32, size, kWhite, std::vector<int16>(8, c.value));
        EXPECT_EQ(DescribeDifference(Dots(size, SameRow(size, c.row), 0x00FFFFFF), drawn.pixels, size.width),
                  "");
    }
}

// Which frame value each column shows. Every index is lit alone in turn, so a
// column shows up where and only where it reads that index.
TEST(ScopeRenderer, EachHalfWalksFromMidFrameToItsEndThenWrapsToTheStart) {
    struct Case {
        CellSize size;
        int32 count;
        std::vector<int32> readIndex; // per column
    };
    // The indices follow a walk from count / 2 in steps of 2 * count / width, rounded down to a
    // whole pair, with the right half reading the value after it. On passing the end the position
    // restarts at exactly 0 and drops the excess. For width 10 and count 16 the step is 3.2:
    // positions 8, 11.2, 14.4, then 17.6 restarts at 0, then 3.2, which read 8, 10, 14, 0, 2.
    // Carrying the excess of 1.6 over would end on 4 instead of 2.
    const Case cases[] = {
        {{1, 3}, 2, {1}},
        {{2, 3}, 2, {0, 1}},
        {{3, 3}, 2, {0, 1, 1}},
        {{3, 3}, 8, {4, 5, 1}},
        {{5, 4}, 4, {2, 2, 3, 3, 1}},
        {{7, 5}, 6, {2, 4, 0, 3, 5, 1, 1}},
        {{8, 4}, 8, {4, 6, 0, 2, 5, 7, 1, 3}},
        {{10, 6}, 16, {8, 10, 14, 0, 2, 9, 11, 15, 1, 3}},
        // An odd count: the unpaired last value is never read.
        {{4, 3}, 5, {2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        for (int32 lit = 0; lit < c.count; lit++) {
            // Only one value is loud, so a column is on row 0 exactly when it reads that index and
            // on the middle row otherwise. The cell heights must be at least 2 for these rows to
            // differ; the table uses 3 and more.
            std::vector<int16> frame(c.count, 0);
            frame[lit] = 32767;
            std::vector<int32> rows(c.size.width);
            for (int32 x = 0; x < c.size.width; x++)
                rows[x] = c.readIndex[x] == lit ? 0 : c.size.height >> 1;
            for (color_space space : kDrawnSpaces) {
                TRACE_CELL(space, c.size);
                SCOPED_TRACE(testing::Message() << "count " << c.count << ", value " << lit << " lit");
                const Drawn drawn = DrawCell(space, c.size, kWhite, frame);
                EXPECT_EQ(DescribeDifference(Dots(c.size, rows, WhiteIn(space)), drawn.pixels, c.size.width),
                          "");
            }
        }
    }
}

// The value that puts a dot on `row` (0..255) of a 256-row picture.
int16 ValueForRow(int32 row) {
    // Inverts the dot height rule: row 192 needs 256 * -64 = -16384. Row 0 would need 32768, which
    // does not fit an int16, but 32767 rounds onto the same row.
    return row == 0 ? 32767 : int16(256 * (128 - row));
}

// A frame whose value k sits on row k * 256 / count: the row tells which part
// of the frame a column read.
std::vector<int16> RowCodedFrame(int32 count) {
    std::vector<int16> frame(count);
    for (int32 k = 0; k < count; k++)
        frame[k] = ValueForRow(int32(int64(k) * 256 / count));
    return frame;
}

TEST(ScopeRenderer, WindowWrapFallsOnTheMiddleColumnOfEachHalf) {
    const std::vector<int16> frame = RowCodedFrame(256); // value k on row k
    // One byte per pixel, 256 by 256. The window picture takes a ready palette index, 9 here,
    // instead of a colour and a lookup function.
    GuardedBuffer bitmap(65536);
    bivane::RenderWindowBitmap(bitmap.Bits(), 9, frame.data(), 256);
    ASSERT_TRUE(bitmap.GuardsIntact());
    // Finds the row of the dot in a column: -1 means there is none and -2 that there are several,
    // so neither can pass for a real row.
    auto rowOf = [&](int32 x) {
        int32 found = -1;
        for (int32 y = 0; y < 256; y++) {
            if (bitmap.Bits()[y * 256 + x] == 9)
                found = found == -1 ? y : -2;
        }
        return found;
    };
    EXPECT_EQ(rowOf(64), 0);    // frame[0]
    EXPECT_EQ(rowOf(192), 1);   // frame[1]
    EXPECT_EQ(rowOf(0), 128);   // frame[count / 2]
    EXPECT_EQ(rowOf(128), 129); // the odd value after it
    EXPECT_EQ(rowOf(63), 254);
    EXPECT_EQ(rowOf(255), 127);
    std::vector<int32> rows(256);
    // Each column moves on by one pair, two values. Column 64 reaches 128 + 128 = 256 and wraps to
    // 0; the right half reads the value after, hence one row lower on the screen.
    for (int32 c = 0; c < 128; c++) {
        rows[c] = (128 + 2 * c) % 256;
        rows[128 + c] = rows[c] + 1;
    }
    EXPECT_EQ(DescribeDifference(Dots({256, 256}, rows, 9), bitmap.Pixels(1), 256), "");
}

// Counts far beyond where 16.16 positions overflow 32 bits still walk the
// whole frame once per half, and only the frame.
TEST(ScopeRenderer, LargeCountsStayInsideTheFrame) {
    struct Case {
        CellSize size;
        int32 count;
        std::vector<int32> rows; // per column
    };
    std::vector<int32> windowRows(256), cellRows(64);
    // From 512 values on, both values of a pair share a row, since k * 256 / count is the same for
    // an even k and k + 1. So both halves expect the same rows, unlike in the window wrap test
    // with its 256 values.
    for (int32 x = 0; x < 256; x++)
        windowRows[x] = (128 + 2 * (x % 128)) % 256;
    // A half has 32 columns here, so each column moves 256 / 32 = 8 rows through the coded frame,
    // starting on row 8 * 16 = 128.
    for (int32 x = 0; x < 64; x++)
        cellRows[x] = 8 * ((16 + x % 32) % 32);
    // The last case has a step of 2 * 81920 / 5 = 32768 values. The left half reads 40960 and
    // 73728, on rows 128 and 230; the right half reads the values after those, then passes the end
    // and restarts at the top, on row 0.
    const Case cases[] = {
        {{256, 256}, 512, windowRows},     {{256, 256}, 8192, windowRows},
        {{256, 256}, 16384, windowRows},   {{256, 256}, 32768, windowRows},
        {{256, 256}, 65536, windowRows},   {{256, 256}, 131072, windowRows},
        {{256, 256}, 1 << 20, windowRows}, {{64, 256}, 16384, cellRows},
        {{64, 256}, 131072, cellRows},     {{5, 256}, 81920, {128, 230, 128, 230, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<int16> frame = RowCodedFrame(c.count);
        for (color_space space : kDrawnSpaces) {
            TRACE_CELL(space, c.size);
            SCOPED_TRACE(testing::Message() << "count " << c.count);
            const Drawn drawn = DrawCell(space, c.size, kWhite, frame);
            EXPECT_EQ(DescribeDifference(Dots(c.size, c.rows, WhiteIn(space)), drawn.pixels, c.size.width),
                      "");
        }
    }
}

// Whatever the count and width: exactly one dot per column, nothing read
// beyond the frame (the sanitizer build sees that), nothing written outside.
TEST(ScopeRenderer, AnyCountGivesOneDotPerColumn) {
    const int32 counts[] = {2, 3, 4, 7, 9, 254, 255, 1000, 16383, 16384, 16385, 65537, 131072, (1 << 20) + 1};
    const int32 widths[] = {1, 2, 3, 5, 7, 16, 33, 255, 256, 257};
    for (int32 count : counts) {
        std::vector<int16> frame(count);
        // The product needs 64 bits: at k = 1 << 20 it is about 8.3 billion. The remainder less
        // 32767 spans -32767 to 32767, so the values cover the full height without leaving int16.
        for (int32 k = 0; k < count; k++)
            frame[k] = int16(int64(k) * 7919 % 65535 - 32767);
        for (int32 width : widths) {
            const CellSize size{width, 5};
            SCOPED_TRACE(testing::Message() << "count " << count << " width " << width);
            const Drawn drawn = DrawCell(B_RGB16, size, kWhite, frame);
            // Only the number of dots is checked, not their rows. Two dots in a column or a column
            // left out both fail here, at odd widths and odd counts too.
            for (int32 x = 0; x < width; x++) {
                int dots = 0;
                for (int32 y = 0; y < size.height; y++)
                    dots += drawn.pixels[y * width + x] == 0xFFFF;
                EXPECT_EQ(dots, 1) << "column " << x;
            }
        }
    }
}

// A count below 2, negative ones included, holds no pair. The cell is still cleared and gets the
// silent line with result 0. The lone value is full scale, so reading it would lift dots from the
// middle row to row 0.
TEST(ScopeRenderer, FramesWithoutAWholePairDrawSilence) {
    const int16 lone = 32767;
    const struct {
        const int16* frame;
        int32 count;
    } cases[] = {{nullptr, 0}, {&lone, 1}, {nullptr, -4}};
    for (const auto& c : cases) {
        for (color_space space : kDrawnSpaces) {
            for (CellSize size : {CellSize{256, 256}, CellSize{5, 3}}) {
                TRACE_CELL(space, size);
                SCOPED_TRACE(testing::Message() << "count " << c.count);
                const Drawn drawn = DrawCell(space, size, kWhite, c.frame, c.count);
                EXPECT_EQ(drawn.result, 0);
                EXPECT_EQ(DescribeDifference(Dots(size, SameRow(size, size.height >> 1), WhiteIn(space)),
                                             drawn.pixels, size.width),
                          "");
            }
        }
    }
}

// A width or height of 0 or less is no error in a drawn space: the answer is 0, unlike the -1 for
// a refused space. Sixteen filled bytes are enough to show a stray write at the start.
TEST(ScopeRenderer, RegionsWithoutPixelsAreLeftAlone) {
    const std::vector<int16> frame(8, 1000);
    for (color_space space : kDrawnSpaces) {
        for (CellSize size : {CellSize{0, 0}, CellSize{0, 5}, CellSize{5, 0}, CellSize{-3, 4}}) {
            TRACE_CELL(space, size);
            GuardedBuffer buffer(16);
            EXPECT_EQ(
                bivane::RenderDirect(buffer.Bits(), size, space, kWhite, FakePalette::Index, frame.data(), 8),
                0);
            EXPECT_TRUE(buffer.AllBytesAre(0x5A));
            EXPECT_TRUE(buffer.GuardsIntact());
        }
    }
}

// The refusal must come before the clearing and before the palette lookup: both the untouched fill
// and the zero call count depend on it. The frame is loud and the cell has pixels, so only the
// space can be the reason.
TEST(ScopeRenderer, RefusedSpacesAnswerMinusOneAndWriteNothing) {
    const std::vector<int16> frame(64, 20000);
    for (color_space space : kRefusedSpaces) {
        for (CellSize size : {CellSize{256, 256}, CellSize{5, 3}}) {
            TRACE_CELL(space, size);
            GuardedBuffer buffer(size.Pixels() * PixelBytes(space));
            FakePalette::Reset();
            EXPECT_EQ(bivane::RenderDirect(buffer.Bits(), size, space, kWhite, FakePalette::Index,
                                           frame.data(), 64),
                      -1);
            EXPECT_TRUE(buffer.AllBytesAre(0x5A));
            EXPECT_TRUE(buffer.GuardsIntact());
            EXPECT_EQ(FakePalette::calls, 0);
        }
    }
}

TEST(ScopeRenderer, DotsTakeTheUsersColourInEachSpaceAndIgnoreAlpha) {
    struct Case {
        uint32 color;
        uint32 rgb16, rgb15, rgb32;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFFFF, 0x7FFF, 0xFFFFFF}, {0xFFFFFF00, 0xFFFF, 0x7FFF, 0xFFFFFF},
        {0x12345678, 0x11AA, 0x08CA, 0x123456}, {0xFF000080, 0xF800, 0x7C00, 0xFF0000},
        {0x00FF0001, 0x07E0, 0x03E0, 0x00FF00}, {0x0000FFFF, 0x001F, 0x001F, 0x0000FF},
    };
    const std::vector<int16> zeros(16, 0);
    const CellSize size{7, 5};
    for (const Case& c : cases) {
        // Narrowing to uint8 keeps the low byte of each shift: 0x12345678 >> 16 is 0x1234, which
        // leaves green as 0x34.
        const uint8 r = c.color >> 24, g = c.color >> 16, b = c.color >> 8;
        for (color_space space : kDrawnSpaces) {
            TRACE_CELL(space, size);
            SCOPED_TRACE(testing::Message() << "colour 0x" << std::hex << c.color);
            // The last branch covers both B_RGB15 and B_RGBA15, which expect the same bits. In
            // B_CMAP8, colour 0x12345678 gives 18 * 3 + 52 * 5 + 86 * 7 = 916, and 1 + 916 % 255 =
            // 152.
            const uint32 expected = space == B_CMAP8   ? FakePalette::Expected(r, g, b)
                                    : space == B_RGB16 ? c.rgb16
                                    : space == B_RGB32 ? c.rgb32
                                                       : c.rgb15;
            const Drawn drawn = DrawCell(space, size, c.color, zeros);
            EXPECT_EQ(DescribeDifference(Dots(size, SameRow(size, 2), expected), drawn.pixels, size.width),
                      "");
            if (space == B_CMAP8) {
                // One lookup serves the whole frame, although the cell has seven dots.
                EXPECT_EQ(FakePalette::calls, 1);
                EXPECT_EQ(FakePalette::last, make_color(r, g, b));
            } else {
                EXPECT_EQ(FakePalette::calls, 0);
            }
        }
    }
}

TEST(ScopeRenderer, FullSizeCmap8CellMatchesTheWindowPicture) {
    std::vector<int16> frame(1024);
    for (int32 k = 0; k < 1024; k++)
        frame[k] = int16((k * 4099) % 65535 - 32767);
    const Drawn cell = DrawCell(B_CMAP8, {256, 256}, 0x336699FF, frame);
    // The fill differs from the 0x5A in DrawCell, so a pixel that both paths failed to write would
    // show up as a difference.
    GuardedBuffer bitmap(65536, 0xEE);
    // Expected() gives the index without counting a call, which stands for the caller having
    // looked the colour up beforehand.
    bivane::RenderWindowBitmap(bitmap.Bits(), FakePalette::Expected(0x33, 0x66, 0x99), frame.data(), 1024);
    EXPECT_TRUE(bitmap.GuardsIntact());
    EXPECT_EQ(DescribeDifference(bitmap.Pixels(1), cell.pixels, 256), "");
}

// Each drawing method on its own, over a cell that held an earlier picture.
TEST(ScopeRenderer, EachMethodClearsTheEarlierPictureFirst) {
    // Even values fall from 30000 to -25800 and odd ones rise from -29100 to 26700, so the first
    // picture spreads its dots over many rows.
    std::vector<int16> loud(64), zeros(64, 0);
    for (int32 k = 0; k < 64; k++)
        loud[k] = int16(k % 2 ? -30000 + 900 * k : 30000 - 900 * k);
    const CellSize size{9, 7};
    const std::vector<int32> middle = SameRow(size, 3);
    GuardedBuffer b8(size.Pixels()), b16(size.Pixels() * 2), b32(size.Pixels() * 4);
    auto* p8 = reinterpret_cast<int8*>(b8.Bits());
    // The 16 and 32 bit pointers rely on the 16-byte alignment of the guarded picture.
    auto* p16 = reinterpret_cast<int16*>(b16.Bits());
    auto* p32 = reinterpret_cast<int32*>(b32.Bits());
    // The order matters: the loud frame goes first and the buffers are not refilled, so any dot it
    // leaves behind would break the comparison with the silent line below.
    for (const std::vector<int16>* frame : {&loud, &zeros}) {
        EXPECT_EQ(bivane::Render8(p8, size, 200, frame->data(), 64), 0);
        EXPECT_EQ(bivane::Render16(p16, size, B_RGB15, kWhite, frame->data(), 64), 0);
        EXPECT_EQ(bivane::Render32(p32, size, kWhite, frame->data(), 64), 0);
    }
    EXPECT_EQ(DescribeDifference(Dots(size, middle, 200), b8.Pixels(1), size.width), "");
    EXPECT_EQ(DescribeDifference(Dots(size, middle, 0x7FFF), b16.Pixels(2), size.width), "");
    EXPECT_EQ(DescribeDifference(Dots(size, middle, 0xFFFFFF), b32.Pixels(4), size.width), "");
    EXPECT_TRUE(b8.GuardsIntact() && b16.GuardsIntact() && b32.GuardsIntact());
}

} // namespace
