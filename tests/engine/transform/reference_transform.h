// A second, independent formulation of the spectrum transform for the tests:
// the network written recursively on natural order (even and odd halves
// first, then one row of butterflies), every rounding derived by hand rather
// than left to a fused multiply-add.
#pragma once

#include <vector>

#include "platform/support/SupportDefs.h"

// top + w * bottom, the exact value rounded to float once.
float ReferenceFusedSum(float top, float w, float bottom);

// The network over values already loaded and scaled, in natural order; the
// size must be a power of two. Output in natural order.
std::vector<float> ReferenceNetwork(const std::vector<float>& values);

struct ReferenceSpectrum {
    std::vector<float> left; // the transformed pairs only
    std::vector<float> right;
    std::vector<int16> frame; // one value per value of the block
};

// The whole transform of a block (any length, odd included).
ReferenceSpectrum ReferenceTransform(const std::vector<int16>& block);
