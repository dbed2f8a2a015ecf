// The engine's picture as the plug-ins must have drawn it: each block goes
// through the engine's transform, and each cell's renderer core draws the
// frame, exactly as the engine and the plug-ins do.
#pragma once

#include <span>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

namespace vxtest {

enum class CellPlugin { kNone, kScope, kStrobe };

class ExpectedPicture {
public:
    // A picture of width x height in `space`, split by `mode` (0 to 3), every
    // cell empty (black).
    ExpectedPicture(int32 width, int32 height, color_space space, int32 mode);

    // A plug-in (white, no limits) takes cell `cell`; new instances start
    // from nothing, as a strobe's first frame shows.
    void Place(int32 cell, CellPlugin plugin);

    // One block as `filter` receives it: its frame, drawn by every cell.
    void Feed(std::span<const int16> block);

    // The picture as R, G, B triples, rows of width pixels.
    std::vector<uint8> Rgb() const;

private:
    struct Cell {
        CellPlugin plugin = CellPlugin::kNone;
        std::vector<int16> frame; // the scope's latest
        int32 lastAverage = 0, level = 0;
    };
    void DrawCell(const Cell& cell, uint8* bits) const;

    int32 fWidth, fHeight, fCellsPerSide;
    color_space fSpace;
    std::vector<Cell> fCells;
};

} // namespace vxtest
