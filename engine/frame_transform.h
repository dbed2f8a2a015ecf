// The engine's spectrum transform: a block of interleaved 16-bit stereo samples
// becomes a frame of interleaved 16-bit pairs. Each channel goes through the
// same real-weighted butterfly network on its own; the channels never mix.
//
// The arithmetic is fixed to the bit, because plug-ins draw exactly what it
// yields:
//   - load:    x[i] = sample / 32767, rounded to float (-32768 gives slightly
//              less than -1);
//   - scale:   every value is multiplied by sqrt(1 / p), rounded to float, once,
//              on its way to the bit-reversed position of its index;
//   - stages:  for m = 1, 2, 4 ... < p, weight w = cos(pi_f * j / m) rounded to
//              float, pi_f being pi rounded to float and the angle formed in
//              double; x[b] = x[a] - w x[b] and x[a] = x[a] + w x[b] with the
//              product exact and each stored value rounded to float once;
//   - frame:   value = x * 32767, the product exact, truncated toward zero and
//              clamped to -32767 .. 32767 (never -32768).
//
// Sizes. A block of `count` values holds SpectrumPairCount(count) whole pairs
// (count / 2, an odd last value has no partner; none when count <= 0). The
// network needs a power of two, so only the first
// p = SpectrumTransformPairs(count) pairs, the largest power of two that fits,
// are transformed; every frame value past them (2p .. count - 1, including an
// unpaired last value) is 0. Nothing outside these ranges is read or written.
//
// Per block: working arrays of SpectrumPairCount(count) floats each for the
// two channels, TransformSpectrum into them, then FillSpectrumFrame into a
// frame of `count` values. The caller owns every array.
//
// None of these functions allocates, blocks (beyond the one-time table fill
// described at PrepareSpectrumTransform), or keeps a pointer past the call.
#pragma once

#include "platform/support/SupportDefs.h"

// [any thread] Whole stereo pairs in a block of `count` values: the number of
// floats each working array must hold. 0 when count <= 1.
int32 SpectrumPairCount(int32 count);

// [any thread] Pairs the transform uses: the largest power of two not above
// SpectrumPairCount(count), 0 when there is no pair.
int32 SpectrumTransformPairs(int32 count);

// [any thread] Fills the table of butterfly weights, once per process. The
// first transform does it otherwise (a fraction of a millisecond; a thread that
// transforms at the same moment waits for it), so the engine calls this while
// it is built to keep that cost off the audio thread. Never blocks afterwards.
void PrepareSpectrumTransform();

// [any thread, the host's audio thread in the engine] Loads, scales, reorders
// and transforms the first p = SpectrumTransformPairs(count) pairs of
// `samples` into left[0 .. p-1] and right[0 .. p-1]. Reads samples[0 .. 2p-1]
// only; left and right entries from p on are left untouched. Pointers may be
// null when p is 0. `samples` must not overlap the working arrays.
void TransformSpectrum(const int16* samples, int32 count, float* left, float* right);

// [any thread] Writes the frame of a transformed block of `count` values:
// frame[2k] from left[k] and frame[2k+1] from right[k] for k < p, 0 for every
// value from 2p to count - 1. Writes nothing when count <= 0. Reads
// left[0 .. p-1] and right[0 .. p-1] only.
void FillSpectrumFrame(const float* left, const float* right, int32 count, int16* frame);
