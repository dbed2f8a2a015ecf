// Spectrum's meters and drawing: one bar per band on a logarithmic frequency
// axis from 20 Hz to 20 kHz, its height the band's level on a dB scale, in a
// colour gradient from green at the bottom through yellow to red at the top,
// with a peak mark that holds and then falls.
//
// Pure functions of their arguments. They allocate nothing, never block and
// write only inside the buffers they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bands.h"

namespace spectrum {

// Blocks a peak mark holds before it falls.
constexpr int32_t kPeakHoldBlocks = 20;

// One band's meter, in dB relative to a full-scale sine.
struct Meter {
    float shown = -200.0f; // the bar
    float peak = -200.0f;  // the mark
    int32_t hold = 0;      // blocks the mark still holds
};

// One block's levels into the meters: a bar rises at once and falls towards
// a lower level by (1 - smoothing) of the way per block (smoothing 0 to 0.95);
// a mark jumps to a higher bar and holds it kPeakHoldBlocks blocks, then falls
// `fallDb` per block, never below the bar. Neither goes below floorDb.
void UpdateMeters(const float* levels, size_t count, float smoothing, float fallDb, float floorDb,
                  Meter* meters);

// Which bands one column of the picture shows: every band whose edges overlap
// the column's frequencies (on the axis from 20 Hz at the left edge to 20 kHz
// at the right one), the loudest winning; a band at least three columns wide
// leaves its last column dark, as a gap to the next bar. first > last: no band.
struct Column {
    int32_t first;
    int32_t last;
    bool gap;
};
std::vector<Column> MakeColumns(const std::vector<Band>& bands, int32_t width);

// The bar colour of the row `row` of a picture `height` rows tall (row 0 at the
// top), 0x00RRGGBB.
uint32_t GradientColor(int32_t row, int32_t height);
// The rows' colours, top first.
std::vector<uint32_t> MakeGradient(int32_t height);

// The values of scratch Draw needs for a picture of width x height.
size_t ScratchValues(int32_t width, int32_t height);

// The whole width x height region: black, each column's bar from the bottom up
// to its level (0 dB reaching the top, -rangeDb the bottom) in `gradient`'s
// colours (height values), and the peak mark, two rows in `markColor`, above
// it. `columns` holds width values, `meters` one per band. `scratch` is the
// caller's, ScratchValues(width, height) values.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const Column* columns, const Meter* meters,
          float rangeDb, const uint32_t* gradient, uint32_t markColor, int32_t* scratch);

} // namespace spectrum
