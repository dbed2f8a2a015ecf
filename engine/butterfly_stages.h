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

// [any thread] Runs the stages m = 1, 2, 4 ... < pairs over left[0 .. pairs-1]
// and right[0 .. pairs-1], which hold the scaled values in bit-reversed order.
// `pairs` must be a power of two (1 runs no stage). Allocates nothing.
void RunButterflyStages(float* left, float* right, int32 pairs, ButterflyKernel kernel);
