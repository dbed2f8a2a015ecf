// The network's butterfly one value at a time, shared by the portable stages
// and the vector kernels' narrow stages. Inlined into each caller, so that a
// kernel built for FMA uses the instruction rather than a library call.
// Used only by the transform's kernels.
#pragma once

#include <cmath>

#include "platform/support/SupportDefs.h"

// Both outputs of one butterfly, each rounded once: the product w * b is never
// rounded on its own.
[[gnu::always_inline]] inline void ScalarButterfly(float* x, int32 a, int32 b, float w) {
    const float top = x[a];
    const float bottom = x[b];
    x[b] = std::fma(-w, bottom, top);
    x[a] = std::fma(w, bottom, top);
}

// The stage of span m over both channels, `weights` pointing at its weight 0.
[[gnu::always_inline]] inline void ScalarStage(float* left, float* right, int32 pairs, int32 m,
                                               const float* weights) {
    for (int32 block = 0; block < pairs; block += 2 * m) {
        for (int32 j = 0; j < m; ++j) {
            ScalarButterfly(left, block + j, block + j + m, weights[j]);
            ScalarButterfly(right, block + j, block + j + m, weights[j]);
        }
    }
}
