// The spectrum transform's network (frame_transform.h says what it computes)
// with a choice of kernel, so that tests can hold each kernel against the
// reference and against the other. Used only by frame_transform.cpp and its
// tests.
#pragma once

#include "engine/butterfly_weights.h"
#include "platform/support/SupportDefs.h"

// Both kernels give the same bits: every butterfly output is one fused
// multiply-add. The vector kernel needs a processor with AVX2 and FMA.
enum class ButterflyKernel {
    Fastest,  // the vector kernel where the processor has it, else Portable
    Portable, // one std::fma per output
};

// [any thread] Fills the weight table once per process; see
// PrepareSpectrumTransform. Never blocks afterwards.
void PrepareButterflyWeights();

// [any thread] The whole transform of `pairs` stereo pairs (a power of two,
// at least 1) of interleaved `samples`: each value divided by 32767 and
// multiplied by sqrt(1 / pairs), both rounded to float, taken to the
// bit-reversed position of its index in left[0 .. pairs-1] and
// right[0 .. pairs-1], then every stage. Reads samples[0 .. 2 pairs - 1]
// only, which must not overlap the arrays. Allocates nothing.
void TransformPairs(const int16* samples, int32 pairs, float* left, float* right, ButterflyKernel kernel);

// [any thread] Runs the stages m = first, 2 first ... < pairs over
// left[0 .. pairs-1] and right[0 .. pairs-1], which hold the scaled values in
// bit-reversed order after the stages below `first`. `pairs` and `first` must
// be powers of two (pairs 1 runs no stage). Allocates nothing.
void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel, int32 first = 1);
