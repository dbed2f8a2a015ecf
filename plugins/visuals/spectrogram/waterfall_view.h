// Spectrogram's drawing: a waterfall, time from left (oldest) to right (this
// block) and frequency on a logarithmic axis from 20 Hz at the bottom to
// 20 kHz at the top, each level on a dB range in a perceptually uniform
// colour map.
//
// Pure functions of their arguments. They allocate nothing, never block and
// write only inside the buffers they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spectrogram {

enum class ColorMap { kMagma, kViridis };

// The map's colour at t in [0, 1] (0 the quietest), 0x00RRGGBB: the nearest
// of the 256 entries its authors published. Magma runs from black through
// purple and orange to pale yellow, viridis from dark blue through green to
// yellow; lightness rises evenly along both.
uint32_t MapColor(ColorMap map, float t);
// The map in 256 steps, for the drawing.
std::vector<uint32_t> MakeMapTable(ColorMap map);

// Which bins of a power spectrum a row shows: row 0 is the top. A row gathers
// the bins whose centres lie within its frequencies (taking the loudest); a
// row narrower than a bin reads the spectrum between the two bins around its
// centre frequency instead.
struct RowBins {
    int32_t first;  // first bin of the row, or the lower bin to interpolate from
    int32_t last;   // last bin; below first: interpolate
    float fraction; // where the centre falls between first and first + 1
};
std::vector<RowBins> MakeRows(int32_t height, int32_t bins, float binHz);

// One column of levels, 0 to 255 into the map, from the power spectrum (mean
// squares of 16-bit samples): 255 at `topDb` relative to a full-scale sine
// and above, 0 at topDb - rangeDb and below.
void ColumnLevels(const RowBins* rows, int32_t height, const float* power, float topDb, float rangeDb,
                  uint8_t* column);

// The history of columns: `width` x `height` levels, row-major, where column
// `head` is the newest, and the same in colours (`pixels`, through the map
// table's 256 colours), so that drawing is a copy. Writes `column` over the
// oldest and answers the new head.
int32_t PushColumn(uint8_t* levels, uint32_t* pixels, int32_t width, int32_t height, int32_t head,
                   const uint8_t* column, const uint32_t* table);
// The colours again from the levels, after the map changed.
void Recolor(const uint8_t* levels, uint32_t* pixels, size_t count, const uint32_t* table);

// The whole width x height region from the coloured history, the newest
// column at the right edge.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* history, int32_t head);

} // namespace spectrogram
