// Each render thread copies its own cell: cell by cell, the screen must end up
// with exactly the bytes of the whole-picture copy, under the same clipping.
#include "engine/cell_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int32 kScreenWidth = 700, kScreenHeight = 520;

struct Case {
    int32 width, height, bytesPerPixel;
    mini_screen mode;
    int32 left, top; // the window on the screen
    std::vector<clipping_rect> clips;
};

TEST(CellCopyTest, CopyingEveryCellAloneGivesTheWholeCopy) {
    const std::vector<clipping_rect> whole = {{0, 0, kScreenWidth - 1, kScreenHeight - 1}};
    // Clips that cut cells in two, miss some, and a window partly covered.
    const std::vector<clipping_rect> pieces = {{10, 5, 200, 100}, {201, 5, 699, 60}, {30, 300, 333, 519}};
    const Case cases[] = {
        {640, 480, 4, 0, 0, 0, whole},   {640, 480, 4, 3, 17, 9, pieces}, {640, 480, 1, 2, 3, 0, pieces},
        {640, 480, 2, 1, 40, 30, whole}, {637, 479, 4, 3, 0, 20, pieces}, {640, 480, 1, 3, 60, 40, whole},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << "x" << c.bytesPerPixel << " mode " << c.mode);
        const CellLayout cells = cell_layout(c.width, c.height, c.bytesPerPixel, c.mode);
        std::vector<uint8> picture(size_t(c.width) * c.height * c.bytesPerPixel);
        for (uint8& byte : picture)
            byte = uint8(rng());
        const int32 bytesPerRow = kScreenWidth * c.bytesPerPixel + 8;
        std::vector<uint8> all(size_t(bytesPerRow) * kScreenHeight, 0xEE), byCell(all);
        std::vector<clipping_rect> clips;
        for (clipping_rect clip : c.clips) {
            // Inside the window as well as the screen, as a server hands them out.
            clip.left = std::max(clip.left, c.left);
            clip.top = std::max(clip.top, c.top);
            clip.right = std::min(clip.right, c.left + c.width - 1);
            clip.bottom = std::min(clip.bottom, c.top + c.height - 1);
            if (clip.left <= clip.right && clip.top <= clip.bottom)
                clips.push_back(clip);
        }
        copy_cells_to_screen(picture.data(), cells, all.data(), bytesPerRow, c.left, c.top, clips.data(),
                             int32(clips.size()));
        // In reverse order, to show that the cells do not depend on each other.
        for (int32 cell = cells.perSide * cells.perSide - 1; cell >= 0; cell--) {
            copy_cell_to_screen(picture.data(), cells, cell, byCell.data(), bytesPerRow, c.left, c.top,
                                clips.data(), int32(clips.size()));
        }
        // A cell outside the grid writes nothing.
        copy_cell_to_screen(picture.data(), cells, cells.perSide * cells.perSide, byCell.data(), bytesPerRow,
                            c.left, c.top, clips.data(), int32(clips.size()));
        copy_cell_to_screen(picture.data(), cells, -1, byCell.data(), bytesPerRow, c.left, c.top,
                            clips.data(), int32(clips.size()));
        ASSERT_EQ(byCell, all);
        EXPECT_NE(all, std::vector<uint8>(all.size(), 0xEE)) << "the case copies something";
    }
}

// The copy against the plainest one there is, pixel by pixel, on pictures
// large enough for the copy's bulk path and at window places and row lengths
// that leave its rows unaligned at either end.
TEST(CellCopyTest, EveryCopyWritesExactlyTheClippedPixelsOfThePicture) {
    constexpr int32 screenWidth = 1100, screenHeight = 700;
    struct Big {
        int32 width, height, bytesPerPixel;
        mini_screen mode;
        int32 left, top, rowPadding;
    };
    const Big cases[] = {
        {640, 480, 4, 0, 0, 0, 0},  {640, 480, 4, 0, 3, 1, 4},   {1021, 601, 4, 0, 5, 7, 12},
        {1024, 640, 2, 0, 1, 2, 2}, {1000, 690, 1, 0, 13, 3, 1}, {1024, 680, 4, 1, 7, 9, 20},
    };
    std::mt19937 rng(11);
    for (const Big& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bytesPerPixel << " mode "
                                        << c.mode << " at " << c.left << "," << c.top);
        const CellLayout cells = cell_layout(c.width, c.height, c.bytesPerPixel, c.mode);
        std::vector<uint8> picture(size_t(c.width) * c.height * c.bytesPerPixel);
        for (uint8& byte : picture)
            byte = uint8(rng());
        const int32 bpp = c.bytesPerPixel;
        const int32 bytesPerRow = screenWidth * bpp + c.rowPadding;
        // The whole window, and the window with a strip across it covered.
        const clipping_rect window = {c.left, c.top, std::min(c.left + c.width - 1, screenWidth - 1),
                                      std::min(c.top + c.height - 1, screenHeight - 1)};
        const std::vector<std::vector<clipping_rect>> clipSets = {
            {window},
            {{window.left, window.top, window.right, window.top + 99},
             {window.left, window.top + 150, window.left + 300, window.bottom},
             {window.left + 333, window.top + 150, window.right, window.bottom}},
        };
        for (const std::vector<clipping_rect>& clips : clipSets) {
            std::vector<uint8> expected(size_t(bytesPerRow) * screenHeight, 0x5A), copied(expected),
                byCell(expected);
            for (const clipping_rect& clip : clips) {
                for (int32 y = clip.top; y <= clip.bottom; y++) {
                    for (int32 x = clip.left; x <= clip.right; x++) {
                        const int32 wx = x - c.left, wy = y - c.top;
                        if (wx >= cells.width * cells.perSide || wy >= cells.height * cells.perSide)
                            continue;
                        const int32 cell = (wy / cells.height) * cells.perSide + wx / cells.width;
                        const uint8* from = picture.data() + size_t(cell) * cells.cellBytes +
                                            size_t(wy % cells.height) * cells.rowBytes +
                                            size_t(wx % cells.width) * bpp;
                        std::copy(from, from + bpp,
                                  expected.data() + size_t(y) * bytesPerRow + size_t(x) * bpp);
                    }
                }
            }
            copy_cells_to_screen(picture.data(), cells, copied.data(), bytesPerRow, c.left, c.top,
                                 clips.data(), int32(clips.size()));
            for (int32 cell = 0; cell < cells.perSide * cells.perSide; cell++)
                copy_cell_to_screen(picture.data(), cells, cell, byCell.data(), bytesPerRow, c.left, c.top,
                                    clips.data(), int32(clips.size()));
            EXPECT_TRUE(copied == expected) << clips.size() << " clips: the whole copy";
            EXPECT_TRUE(byCell == expected) << clips.size() << " clips: cell by cell";
        }
    }
}

} // namespace
