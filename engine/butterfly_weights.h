// The weights of the spectrum transform's butterfly network, computed once
// per process and laid out for the vector stages. Used only by the
// transform's kernels and their tests.
#pragma once

#include "platform/support/SupportDefs.h"

// Stages up to this span read their weights from the table; larger blocks
// compute the weights of their last stages as they go.
inline constexpr int32 kTabledSpan = 8192;

// [any thread] The weight of butterfly j (0 <= j < m) in the stage of span m:
// cos(pi_f * j / m) rounded to float, the angle formed in double from pi
// rounded to float. Exact angles for every m up to 2^29.
float ButterflyWeight(int32 j, int32 m);

// [any thread] The weights of every stage m up to kTabledSpan (m a power of
// two), each stage's in a row: weight j of stage m at [m + j]. From m = 16 on
// a row starts on a 64-byte boundary, so the vector stages read whole cache
// lines. The first call fills the table (a fraction of a millisecond; a
// thread that calls at the same moment waits for it); never blocks
// afterwards. Kernels fetch it once per block.
const float* WeightTable();
