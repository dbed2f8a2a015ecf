#include "tests/engine/transform/reference_transform.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// pi rounded to float, by its bits.
const float kPiFloat = std::bit_cast<float>(uint32_t{0x40490FDB});

float ReferenceWeight(long j, long half) {
    return static_cast<float>(cosl(static_cast<long double>(kPiFloat) * j / half));
}

int16 ReferenceFrameValue(float x) {
    const long double exact = static_cast<long double>(x) * 32767; // 39 bits: exact
    long long value = static_cast<long long>(exact);               // truncates toward zero
    if (value > 32767)
        value = 32767;
    if (value < -32767)
        value = -32767;
    return static_cast<int16>(value);
}

std::vector<float> LoadChannel(const std::vector<int16>& block, size_t pairs, size_t channel) {
    const float scale = static_cast<float>(sqrtl(1.0L / static_cast<long double>(pairs)));
    std::vector<float> values(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        const float loaded = static_cast<float>(block[2 * i + channel] / 32767.0);
        values[i] = static_cast<float>(static_cast<double>(loaded) * scale); // exact product, one rounding
    }
    return values;
}

} // namespace

float ReferenceFusedSum(float top, float w, float bottom) {
    // The product is exact in double; the sum is split into its double
    // rounding s and the exact error e (two-sum).
    const double product = static_cast<double>(w) * bottom;
    const double s = top + product;
    const double bv = s - top;
    const double e = (top - (s - bv)) + (product - bv);
    const float nearest = static_cast<float>(s);
    if (e == 0 || static_cast<double>(nearest) == s)
        return nearest;
    // Rounding s to float again goes wrong only when s lies exactly halfway
    // between two floats: then the error says on which side the exact sum is.
    const bool s_above = s > static_cast<double>(nearest);
    const float other = std::nextafter(nearest, s_above ? INFINITY : -INFINITY);
    const bool halfway = s - static_cast<double>(nearest) == static_cast<double>(other) - s;
    if (!halfway)
        return nearest;
    return (e > 0) == (other > nearest) ? other : nearest;
}

std::vector<float> ReferenceNetwork(const std::vector<float>& values) {
    const size_t size = values.size();
    if (size == 1)
        return values;
    std::vector<float> even, odd;
    for (size_t i = 0; i < size; i += 2) {
        even.push_back(values[i]);
        odd.push_back(values[i + 1]);
    }
    const std::vector<float> e = ReferenceNetwork(even);
    const std::vector<float> o = ReferenceNetwork(odd);
    const size_t half = size / 2;
    std::vector<float> out(size);
    for (size_t j = 0; j < half; ++j) {
        const float w = ReferenceWeight(static_cast<long>(j), static_cast<long>(half));
        out[j] = ReferenceFusedSum(e[j], w, o[j]);
        out[j + half] = ReferenceFusedSum(e[j], -w, o[j]);
    }
    return out;
}

ReferenceSpectrum ReferenceTransform(const std::vector<int16>& block) {
    const size_t whole_pairs = block.size() / 2;
    ReferenceSpectrum result;
    result.frame.assign(block.size(), 0);
    if (whole_pairs == 0)
        return result;
    size_t pairs = 1;
    while (pairs * 2 <= whole_pairs)
        pairs *= 2;
    result.left = ReferenceNetwork(LoadChannel(block, pairs, 0));
    result.right = ReferenceNetwork(LoadChannel(block, pairs, 1));
    for (size_t k = 0; k < pairs; ++k) {
        result.frame[2 * k] = ReferenceFrameValue(result.left[k]);
        result.frame[2 * k + 1] = ReferenceFrameValue(result.right[k]);
    }
    return result;
}
