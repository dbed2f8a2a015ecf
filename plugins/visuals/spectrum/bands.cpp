#include "bands.h"

#include <algorithm>
#include <cmath>

#include "../common/power_bins.h"

namespace spectrum {
namespace {

constexpr double kOctaveRatio = 1.9952623149688795; // 10^0.3

// The weighting curves' pole frequencies.
constexpr double kF1 = 20.598997, kF2 = 107.65265, kF3 = 737.86223, kF4 = 12194.217;

double RawA(double f) {
    const double f2 = f * f;
    return (kF4 * kF4 * f2 * f2) /
           ((f2 + kF1 * kF1) * std::sqrt((f2 + kF2 * kF2) * (f2 + kF3 * kF3)) * (f2 + kF4 * kF4));
}

double RawC(double f) {
    const double f2 = f * f;
    return (kF4 * kF4 * f2) / ((f2 + kF1 * kF1) * (f2 + kF4 * kF4));
}

} // namespace

double WeightingDb(Weighting weighting, double hz) {
    if (!(hz > 0))
        return -200.0;
    switch (weighting) {
    case Weighting::kA:
        return 20.0 * std::log10(RawA(hz) / RawA(1000.0));
    case Weighting::kC:
        return 20.0 * std::log10(RawC(hz) / RawC(1000.0));
    case Weighting::kNone:
        break;
    }
    return 0.0;
}

std::vector<Band> MakeBands(int perOctave) {
    std::vector<Band> bands;
    if (perOctave < 1 || perOctave > 24)
        return bands;
    const double b = perOctave;
    const double half = std::pow(kOctaveRatio, 1.0 / (2.0 * b));
    // x runs over enough octaves either side of 1 kHz to cover 20 Hz to 20 kHz.
    const int reach = 7 * perOctave;
    for (int x = -reach; x <= reach; x++) {
        const double exponent = perOctave % 2 ? x / b : (2.0 * x + 1.0) / (2.0 * b);
        const double centre = 1000.0 * std::pow(kOctaveRatio, exponent);
        if (centre < 19.5 || centre > 20500.0)
            continue;
        bands.push_back({centre / half, centre, centre * half});
    }
    return bands;
}

BandTaps MakeTaps(const std::vector<Band>& bands, int32_t bins, double binHz, Weighting weighting) {
    BandTaps taps;
    for (const Band& band : bands) {
        const double lowBin = band.low / binHz, highBin = band.high / binHz;
        const int32_t first = std::clamp(int32_t(std::floor(lowBin + 0.5)), 1, bins - 1);
        const int32_t last = std::clamp(int32_t(std::floor(highBin + 0.5)), first, bins - 1);
        taps.first.push_back(first);
        taps.offset.push_back(int32_t(taps.gain.size()));
        for (int32_t k = first; k <= last; k++) {
            const double share = std::min(highBin, k + 0.5) - std::max(lowBin, k - 0.5);
            const double weight = std::pow(10.0, WeightingDb(weighting, k * binHz) / 10.0);
            taps.gain.push_back(float(std::max(share, 0.0) * weight));
        }
    }
    taps.offset.push_back(int32_t(taps.gain.size()));
    return taps;
}

void BandLevels(const BandTaps& taps, const float* power, int32_t bins, float floorDb, float* levels) {
    // A full-scale sine's mean square.
    const double reference = 0.5 * double(visuals::kFullScale) * visuals::kFullScale;
    const size_t count = taps.first.size();
    for (size_t band = 0; band < count; band++) {
        double sum = 0;
        const int32_t taps_begin = taps.offset[band], taps_end = taps.offset[band + 1];
        for (int32_t t = taps_begin; t < taps_end; t++) {
            const int32_t k = taps.first[band] + (t - taps_begin);
            if (k < bins)
                sum += double(power[k]) * taps.gain[size_t(t)];
        }
        const double db = sum > 0 ? 10.0 * std::log10(sum / reference) : floorDb;
        levels[band] = float(std::max(db, double(floorDb)));
    }
}

} // namespace spectrum
