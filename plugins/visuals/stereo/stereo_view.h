// Stereo field's drawing: a goniometer, the samples traced as mid (up) against
// side (across), so that a mono signal is a vertical line and one in opposite
// phase a horizontal one, with the left and right axes as faint diagonals;
// below it a phase correlation meter from -1 (left end) through 0 to +1
// (right end).
//
// Pure functions of their arguments. They allocate nothing, never block and
// write only inside the region they are given.
#pragma once

#include <cstdint>

namespace stereo {

// The phase correlation of the block's first `frames` frames: the sum of
// left times right over the root of the product of their sums of squares, from
// -1 to +1; 0 when either channel is silent.
float Correlation(const int16_t* samples, int32_t frames);
// The meter's value after one block: a third of the way to the block's.
float FollowCorrelation(float shown, float block);

// The largest of |mid| and |side| in the block, mid = (L + R) / 2 and side =
// (L - R) / 2.
int32_t PeakOf(const int16_t* samples, int32_t frames);
// The gain that fills 90 % of the goniometer with the peak, between 1x and
// 32x: falls at once, rises by a tenth of the way.
float FollowGain(float gain, int32_t peak);

// The rows the correlation meter takes at the bottom of a picture `height`
// rows tall.
int32_t MeterRows(int32_t height);

// The whole width x height region: black, the goniometer in the largest
// square above the meter, centred, the trace in `color` (0x00RRGGBB), then
// the meter showing `correlation`. The block holds `count` interleaved values;
// only whole pairs are read.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count, float gain,
          float correlation, uint32_t color);

} // namespace stereo
