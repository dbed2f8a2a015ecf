/*
 * Draws a reference picture from sound blocks by calling the spectrum transform and the two
 * renderers directly. Place assigns the cells first, then Feed takes the blocks in play order,
 * since a strobe carries its average and level from one block to the next. Rgb draws from the
 * state the last Feed left and changes none of it, so it can be called between blocks.
 */
#include "tests/host/vxplay/expected_picture.h"

#include "engine/frame_transform.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PixelFormat.h"
#include "plugins/bivane/scope_renderer.h"
#include "plugins/flarion/strobe_renderer.h"

namespace vxtest {

namespace {

constexpr uint32 kWhite = 0xFFFFFFFF;

uint8 PaletteIndex(uint8 red, uint8 green, uint8 blue) {
    return palette_index_for_color(red, green, blue);
}

} // namespace

// A mode of 1 gives 1 << 1 = 2 cells per side, so 640 x 480 splits into four cells of 320 x 240.
ExpectedPicture::ExpectedPicture(int32 width, int32 height, color_space space, int32 mode)
    : fWidth(width), fHeight(height), fCellsPerSide(1 << mode), fSpace(space),
      fCells(size_t(fCellsPerSide * fCellsPerSide)) {}

// Replaces the whole cell, so an earlier frame and strobe state are dropped too.
void ExpectedPicture::Place(int32 cell, CellPlugin plugin) {
    fCells[size_t(cell)] = Cell{plugin, {}, 0, 0};
}

void ExpectedPicture::Feed(std::span<const int16> block) {
    int32 count = int32(block.size());
    std::vector<float> left(size_t(SpectrumPairCount(count))), right(left.size());
    std::vector<int16> frame(block.size());
    TransformSpectrum(block.data(), count, left.data(), right.data());
    FillSpectrumFrame(left.data(), right.data(), count, frame.data());
    for (Cell& cell : fCells) {
        if (cell.plugin == CellPlugin::kScope)
            cell.frame = frame;
        else if (cell.plugin == CellPlugin::kStrobe)
            flarion::UpdateStrobe(cell.lastAverage, cell.level, frame.data(), count);
    }
}

void ExpectedPicture::DrawCell(const Cell& cell, uint8* bits) const {
    shell::CellSize size{fWidth / fCellsPerSide, fHeight / fCellsPerSide};
    if (cell.plugin == CellPlugin::kScope) {
        bivane::RenderDirect(bits, size, fSpace, kWhite, &PaletteIndex, cell.frame.data(),
                             int32(cell.frame.size()));
    } else if (cell.plugin == CellPlugin::kStrobe) {
        flarion::RenderDirect(bits, size, fSpace, flarion::ScaledColor(kWhite, cell.level), &PaletteIndex);
    }
}

std::vector<uint8> ExpectedPicture::Rgb() const {
    const int32 cellWidth = fWidth / fCellsPerSide, cellHeight = fHeight / fCellsPerSide;
    const int32 bytesPerPixel = bytes_per_pixel(fSpace);
    std::vector<uint8> rgb(size_t(fWidth) * fHeight * 3, 0);
    std::vector<uint8> cellBits(size_t(cellWidth) * cellHeight * bytesPerPixel);
    for (size_t k = 0; k < fCells.size(); k++) {
        // An empty cell draws nothing, so without this it would show the previous cell's pixels.
        std::fill(cellBits.begin(), cellBits.end(), 0);
        DrawCell(fCells[k], cellBits.data());
        // Cells run row by row: with two per side, cell 3 starts one cell across and one down.
        int32 left = int32(k % fCellsPerSide) * cellWidth, top = int32(k / fCellsPerSide) * cellHeight;
        for (int32 y = 0; y < cellHeight; y++) {
            convert_row_to_rgb24(&cellBits[size_t(y) * cellWidth * bytesPerPixel], fSpace, cellWidth,
                                 &rgb[(size_t(top + y) * fWidth + left) * 3]);
        }
    }
    return rgb;
}

} // namespace vxtest
