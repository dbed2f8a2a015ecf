// Scope's drawing: a two-channel oscilloscope of the samples, the left channel
// in the top half of the picture and the right one in the bottom half, each a
// connected anti-aliased line in its own colour on black, started at a rising
// zero crossing so that a steady tone stands still.
//
// Pure functions of their arguments (a scratch's contents aside). Only what
// says so allocates; none blocks, and each writes only inside the region it is
// given.
#pragma once

#include <cstdint>
#include <vector>

namespace scope {

// The frames one picture shows out of a block of `frames`: half of them, so
// that the trigger can move across the other half.
int32_t ShownFrames(int32_t frames);

// The first frame i, 1 <= i <= frames - shown, where the channel (0 left, 1
// right) of the interleaved `samples` rises through zero (sample i - 1 below
// 0, sample i at 0 or above); 0 when there is none.
int32_t FindTrigger(const int16_t* samples, int32_t frames, int channel, int32_t shown);

// The gain that follows a channel's level: the block's peak magnitude `peak`
// filled to 80 % of the channel's half height, between 1x and 32x. It falls at
// once on a louder block (nothing clips) and rises by a tenth of the way on a
// quieter one (no pumping on every drum).
float FollowGain(float gain, int32_t peak);
// The largest magnitude of the channel in the block's first `frames` frames.
int32_t PeakOf(const int16_t* samples, int32_t frames, int channel);

// The channels' colours (0x00RRGGBB) for the user's colour 0xRRGGBBAA: the
// left channel takes it and the right one the same colour with its components
// turned (red, green, blue to green, blue, red). White, the default, and any
// grey give green and blue.
struct Colors {
    uint32_t left;
    uint32_t right;
};
Colors ColorsFor(uint32_t rgba);

// Draw's work space for one picture size, made when the size changes (it
// allocates); what it holds between calls is of no meaning to the caller.
struct Scratch {
    Scratch() = default;
    Scratch(int32_t width, int32_t height);
    bool Fits(int32_t w, int32_t h) const { return w == width && h == height; }

    int32_t width = 0, height = 0;
    // Where each column's edges fall among the frames, for `shownFrames`.
    int32_t shownFrames = -1;
    std::vector<int32_t> edgeIndex;            // per edge (width + 1): the frame before it
    std::vector<float> edgeFraction;           // and how far past that frame
    std::vector<int32_t> innerFirst, innerEnd; // per column: the frames inside it
    // One channel's columns: the values they span, then the rows lit.
    std::vector<float> edgeValue, low, high;
    std::vector<int32_t> first, last;
    std::vector<uint32_t> firstPixel, lastPixel;
};

// The whole width x height region: black, then each channel's line. The block
// holds `count` interleaved values; only whole pairs are read. A block without
// a frame draws silence: a flat line across the middle of each half. gains[c]
// scales channel c (FollowGain). `scratch` is remade (an allocation) when it
// was made for another size; the form without it makes its own.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count,
          const float gains[2], Colors colors, Scratch& scratch);
void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count,
          const float gains[2], Colors colors);

} // namespace scope
