// The last step of the spectrum transform, apart so that tests can hold the
// vector path against the scalar one: each working value becomes a frame
// value, x * 32767 with the product exact, truncated toward zero and clamped
// to -32767 .. 32767. Used only by frame_transform.cpp and its tests.
#pragma once

#include "platform/support/SupportDefs.h"

enum class FrameValueKernel {
    Fastest, // SSE2 where the processor has it (every x86-64), else Scalar
    Scalar,  // one value at a time
};

// [any thread] frame[2k] from left[k] and frame[2k+1] from right[k] for
// k < pairs. Both kernels give the same bits for every finite input. Reads and
// writes nothing else; allocates nothing.
void WriteFrameValues(const float* left, const float* right, int32 pairs, int16* frame,
                      FrameValueKernel kernel);
