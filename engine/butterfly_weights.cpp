#include "engine/butterfly_weights.h"

#include <cmath>
#include <numbers>

namespace {

// Stage m at offset m, so that a stage's weights lie in a row and every row
// from 16 on is aligned like the table. Without it every block would compute
// n - 1 cosines, which cost more than its butterflies.
struct WeightTable {
    alignas(64) float weights[2 * kTabledSpan];

    WeightTable() {
        weights[0] = 0.0f; // no stage of span 0
        for (int32 m = 1; m <= kTabledSpan; m *= 2)
            for (int32 j = 0; j < m; ++j)
                weights[m + j] = ButterflyWeight(j, m);
    }
};

} // namespace

float ButterflyWeight(int32 j, int32 m) {
    // pi_f * j has at most 24 + 29 significant bits and m is a power of two,
    // so the angle is exact in double.
    const double angle = static_cast<double>(std::numbers::pi_v<float>) * j / m;
    return static_cast<float>(std::cos(angle));
}

const float* WeightTable() {
    static const struct WeightTable table;
    return table.weights;
}
