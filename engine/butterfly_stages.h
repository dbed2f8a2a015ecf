// The butterfly stages of the spectrum transform, apart from loading and
// reordering so that tests can drive each kernel. Used only by
// frame_transform.cpp and its tests.
#pragma once

#include "platform/support/SupportDefs.h"

// Both kernels give the same bits: every butterfly output is one fused
// multiply-add. The vector kernel needs a processor with AVX2 and FMA.
enum class ButterflyKernel {
    Fastest,  // the vector kernel where the processor has it, else Portable
    Portable, // one std::fma per output
};

// [any thread] The weight of butterfly j (0 <= j < m) in the stage of span m:
// cos(pi_f * j / m) rounded to float, the angle formed in double from pi
// rounded to float. Exact angles for every m up to 2^29.
float ButterflyWeight(int32 j, int32 m);

// [any thread] Fills the weight table once per process; see
// PrepareSpectrumTransform. Never blocks afterwards.
void PrepareButterflyWeights();

// [any thread] Runs the stages m = first, 2 first ... < pairs over
// left[0 .. pairs-1] and right[0 .. pairs-1], which hold the scaled values in
// bit-reversed order after the stages below `first`. `pairs` and `first` must
// be powers of two (pairs 1 runs no stage). Allocates nothing.
void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel, int32 first = 1);

// [any thread] The vector kernel's first pass, for pairs >= 8 (a power of two)
// on a processor that has it: stereo pair i of `samples` goes to position
// rev(i) of left and right (rev reverses the index's bits), each value
// divided by 32767 and multiplied by `scale`, both rounded to float, and the
// first stages (m = 1, 2, 4, and 8 and 16 from 32 pairs on) run on the
// values in the same pass. The same bits as the scalar load followed by
// those stages. Answers the span of the first stage left to the caller (8 or
// 32), or 0, with nothing written, when the kernel cannot run.
int32 LoadWithFirstStages(const int16* samples, int32 pairs, float scale, float* left, float* right,
                          ButterflyKernel kernel);
