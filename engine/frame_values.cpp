#include "engine/frame_values.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The exact product, truncated toward zero, then clamped: -32768 never
// appears, so every value can be negated.
int16 FrameValue(float x) {
    const double value = std::trunc(static_cast<double>(x) * 32767.0);
    return static_cast<int16>(std::clamp(value, -32767.0, 32767.0));
}

void ScalarValues(const float* left, const float* right, int32 from, int32 pairs, int16* frame) {
    for (int32 k = from; k < pairs; ++k) {
        frame[2 * k] = FrameValue(left[k]);
        frame[2 * k + 1] = FrameValue(right[k]);
    }
}

#if defined(__SSE2__)
// A float times 32767 is exact in double (24 + 15 bits), and clamping to the
// integers +-32767 before truncating gives what truncating first would, so
// the vector form is the scalar one, two doubles at a time.
inline __m128i TwoValues(__m128 floats, __m128d low, __m128d high) {
    const __m128d scaled = _mm_mul_pd(_mm_cvtps_pd(floats), _mm_set1_pd(32767.0));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(scaled, low), high));
}

// Four pairs per step: eight frame values in one store.
int32 VectorValues(const float* left, const float* right, int32 pairs, int16* frame) {
    const __m128d low = _mm_set1_pd(-32767.0), high = _mm_set1_pd(32767.0);
    int32 k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const __m128 l = _mm_loadu_ps(left + k), r = _mm_loadu_ps(right + k);
        const __m128i l01 = TwoValues(l, low, high), l23 = TwoValues(_mm_movehl_ps(l, l), low, high);
        const __m128i r01 = TwoValues(r, low, high), r23 = TwoValues(_mm_movehl_ps(r, r), low, high);
        // l0 r0 l1 r1 and l2 r2 l3 r3 as 32-bit values, all in range, packed to 16 bits.
        const __m128i lr01 = _mm_unpacklo_epi32(l01, r01), lr23 = _mm_unpacklo_epi32(l23, r23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + 2 * k), _mm_packs_epi32(lr01, lr23));
    }
    return k;
}
#endif

} // namespace

void WriteFrameValues(const float* left, const float* right, int32 pairs, int16* frame,
                      FrameValueKernel kernel) {
    int32 done = 0;
#if defined(__SSE2__)
    if (kernel == FrameValueKernel::Fastest)
        done = VectorValues(left, right, pairs, frame);
#else
    (void)kernel;
#endif
    ScalarValues(left, right, done, pairs, frame);
}
