// Where the parts of a BColorControl lie: the grid of the palette's 256
// entries on the left (32 x 8 cells, or another layout), the red, green and
// blue ramps stacked on its right. All in the control's own coordinates; a
// pure value, [any thread].
#pragma once

#include "platform/support/Point.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class ColorControlGeometry {
public:
    static constexpr int32 kCells = 256;
    static constexpr int32 kMinCellSide = 6; // smaller cells cannot be hit reliably with a mouse
    static constexpr int32 kRampWidth = 64;  // inner width; one pixel per four levels
    static constexpr int32 kChannels = 3;    // red, green, blue, top to bottom

    // `columns` of 4, 8, 16, 32 or 64 (anything else means 32). A cell side
    // below kMinCellSide (0 asks for the default) becomes kMinCellSide.
    ColorControlGeometry(int32 columns, float cellSide);

    float CellSide() const { return fCell; }
    int32 Columns() const { return fColumns; }
    int32 Rows() const { return kCells / fColumns; }
    // The whole control, from (0, 0).
    BRect Bounds() const;
    // The grid's outline (one pixel around the cells).
    BRect GridFrame() const;
    // Cell `index` (0 to 255, row by row), without the outline.
    BRect CellFrame(int32 index) const;
    // Ramp `channel` (0 red, 1 green, 2 blue) with its one-pixel outline.
    BRect RampFrame(int32 channel) const;
    // The inner pixel column showing `level`, and back.
    float RampX(int32 channel, uint8 level) const;
    uint8 LevelAt(int32 channel, float x) const;

    struct Hit {
        enum Part { kNothing, kCell, kRamp } part = kNothing;
        int32 index = -1; // cell index, or ramp channel
        uint8 level = 0;  // for a ramp: the level under the point
    };
    Hit HitTest(BPoint where) const;

private:
    int32 fColumns;
    float fCell;
};
