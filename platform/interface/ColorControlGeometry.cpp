/*
 * Computes where the colour grid and the three ramps lie from two numbers, the column count and
 * the cell side, and maps points back to cells and levels. The other frames build on GridFrame, so
 * a change there moves them too. HitTest undoes CellFrame and, through LevelAt, RampX, so both
 * directions must stay in step.
 */
#include "platform/interface/ColorControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGap = 6;     // between the grid and the ramps
constexpr float kRampGap = 4; // between two ramps

} // namespace

// The accepted column counts divide 256 evenly, so Rows() loses no cell. NaN and infinity are
// caught first because std::max would let them through. A side of 7.9 becomes 7, which keeps cell
// edges on whole pixels.
ColorControlGeometry::ColorControlGeometry(int32 columns, float cellSide)
    : fColumns(columns == 4 || columns == 8 || columns == 16 || columns == 64 ? columns : 32),
      fCell(std::isfinite(cellSide) ? std::max(std::floor(cellSide), float(kMinCellSide)) : kMinCellSide) {}

BRect ColorControlGeometry::GridFrame() const {
    return BRect(0, 0, fColumns * fCell + 1, Rows() * fCell + 1);
}

BRect ColorControlGeometry::Bounds() const {
    BRect grid = GridFrame();
    return BRect(0, 0, grid.right + kGap + kRampWidth + 2, grid.bottom);
}

BRect ColorControlGeometry::CellFrame(int32 index) const {
    index = std::clamp<int32>(index, 0, kCells - 1);
    float left = 1 + (index % fColumns) * fCell;
    float top = 1 + (index / fColumns) * fCell;
    return BRect(left, top, left + fCell - 1, top + fCell - 1);
}

BRect ColorControlGeometry::RampFrame(int32 channel) const {
    channel = std::clamp<int32>(channel, 0, kChannels - 1);
    BRect grid = GridFrame();
    float height = grid.Height() + 1;
    // With 32 columns of 6 the height is 50, so a ramp gets (50 - 8) / 3 = 14 rows and the tops
    // are 0, 18 and 36.
    float rampHeight = std::floor((height - (kChannels - 1) * kRampGap) / kChannels);
    float left = grid.right + 1 + kGap;
    float top = channel * (rampHeight + kRampGap);
    return BRect(left, top, left + kRampWidth + 1, top + rampHeight - 1);
}

float ColorControlGeometry::RampX(int32 channel, uint8 level) const {
    return RampFrame(channel).left + 1 + std::round(level * (kRampWidth - 1) / 255.0f);
}

uint8 ColorControlGeometry::LevelAt(int32 channel, float x) const {
    float inner = x - (RampFrame(channel).left + 1);
    // 64 columns cannot hold 256 levels, so a round trip is inexact: level 128 shows at inner
    // column 32, which reads back as 130.
    float level = std::round(inner * 255.0f / (kRampWidth - 1));
    return static_cast<uint8>(std::clamp(level, 0.0f, 255.0f));
}

ColorControlGeometry::Hit ColorControlGeometry::HitTest(BPoint where) const {
    Hit hit;
    BRect grid = GridFrame();
    // Leaves out the outline, so a point on it hits nothing.
    BRect cells(1, 1, grid.right - 1, grid.bottom - 1);
    if (cells.Contains(where)) {
        int32 column = std::clamp<int32>(int32((where.x - 1) / fCell), 0, fColumns - 1);
        int32 row = std::clamp<int32>(int32((where.y - 1) / fCell), 0, Rows() - 1);
        hit.part = Hit::kCell;
        hit.index = row * fColumns + column;
        return hit;
    }
    for (int32 channel = 0; channel < kChannels; channel++) {
        if (RampFrame(channel).Contains(where)) {
            hit.part = Hit::kRamp;
            hit.index = channel;
            hit.level = LevelAt(channel, where.x);
            return hit;
        }
    }
    return hit;
}
