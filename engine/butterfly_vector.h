// The transform's vector kernels, for x86 processors with AVX2 and FMA. They
// give the bits of the portable stages: every butterfly output is one fused
// multiply-add of the same operands (or, where the weight is 1, the sum or
// difference it equals), and every value meets the same operations in the
// same order; only the order among independent butterflies differs. Used
// only by butterfly_stages.cpp, which calls them only where
// HaveVectorKernel() holds.
#pragma once

#include "platform/support/SupportDefs.h"

#if defined(__x86_64__) || defined(__i386__)
#define VX_HAVE_VECTOR_KERNEL 1

// [any thread] Whether this processor has AVX2 and FMA. Never blocks.
inline bool HaveVectorKernel() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// [any thread] TransformPairs (butterfly_stages.h) for pairs >= 8, with
// `scale` = sqrt(1 / pairs) rounded to float, up to the stages past
// kTabledSpan, which are left to the caller.
void VectorTransform(const int16* samples, int32 pairs, float scale, float* left, float* right);

// [any thread] The stages m = first, 2 first ... while m < pairs and
// m <= kTabledSpan, over both channels. Allocates nothing.
void VectorStages(float* left, float* right, int32 pairs, int32 first);
#endif
