// Loudness's drawing: four meters on the left (momentary, short-term and
// integrated loudness on the EBU +9 scale around the target, true peak from
// -24 to +3 dBTP), the short-term loudness's history on the right, the target
// as a line across both, and the readings in figures where the cell has room.
//
// Pure functions of their arguments. They allocate nothing, never block and
// write only inside the region they are given.
#pragma once

#include <cstdint>

#include "loudness_meter.h"

namespace loudness {

// The loudness meters' scale: from 18 LU below the target to 9 above.
constexpr double kBelowTarget = 18.0, kAboveTarget = 9.0;
// The true-peak meter's.
constexpr double kPeakLow = -24.0, kPeakHigh = 3.0;
// Above this the true-peak bar turns red.
constexpr double kPeakWarning = -1.0;

// Colours, 0x00RRGGBB.
constexpr uint32_t kBackground = 0x000000;
constexpr uint32_t kTargetLine = 0xD0D0D0;
constexpr uint32_t kOverTarget = 0xFFB000; // a bar's part above the target
constexpr uint32_t kOverPeak = 0xFF3030;
constexpr uint32_t kFrame = 0x303030; // a meter's empty part
constexpr uint32_t kLabel = 0xA0A0A0;

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // inclusive; empty when right < left
    bool Empty() const { return right < left || bottom < top; }
};

// Where things go in a width x height picture.
struct Layout {
    Box meters[4]; // momentary, short-term, integrated, true peak
    Box history;
    int32_t textScale = 0; // 0: no figures
    Box figures;           // where the figures go, above the history
};
Layout MakeLayout(int32_t width, int32_t height);

// The row of `box` that `value` reaches on a scale from `low` (the bottom
// row) to `high` (the top row), clamped to the top; below `low` (and for
// -infinity) the row under the box, so that nothing is lit.
int32_t RowOf(const Box& box, double value, double low, double high);

// One picture. `history` holds `count` short-term readings in a ring whose
// oldest is at `head` (the newest just before it); the newest is drawn at the
// right. `color` (0x00RRGGBB) fills the bars below the target.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const Readings& readings, const float* history,
          int32_t count, int32_t head, double target, uint32_t color);

} // namespace loudness
