// Spectrum's analysis: fractional-octave bands from 20 Hz to 20 kHz, the
// frequency weightings, and each band's level from a power spectrum.
#pragma once

#include <cstdint>
#include <vector>

namespace spectrum {

// The frequency weightings of sound level meters; kNone is Z (flat).
enum class Weighting { kNone, kA, kC };

// The weighting's gain in dB at `hz`, from the weighting's poles as the sound
// level meter standard defines them, normalised to 0 dB at 1 kHz.
double WeightingDb(Weighting weighting, double hz);

// One band: its lower edge, exact midband frequency and upper edge in Hz.
struct Band {
    double low;
    double centre;
    double high;
};

// The bands of 1/perOctave octave (perOctave 1 to 24) whose midband frequency
// lies in 20 Hz to 20 kHz (the bands whose midbands round to those ends
// included: 19.5 Hz to 20.5 kHz), lowest first, in base-ten octaves (a ratio of
// 10^0.3) with 1 kHz a midband frequency: for odd perOctave the midbands are
// 1000 * G^(x / b), for even ones 1000 * G^((2x + 1) / (2b)), and the edges
// lie G^(1 / (2b)) either side. Empty for perOctave outside 1 to 24.
std::vector<Band> MakeBands(int perOctave);

// How each band gathers the bins of a power spectrum: bin k stands for the
// frequencies within half a bin of k * binHz, and gives each band the share of
// its power that the band's edges cover, times the weighting at its centre.
struct BandTaps {
    std::vector<int32_t> first;  // per band: the first bin
    std::vector<int32_t> offset; // per band: where its gains start in `gain`
    std::vector<float> gain;     // per tap: share times weighting (as power)
};
BandTaps MakeTaps(const std::vector<Band>& bands, int32_t bins, double binHz, Weighting weighting);

// Each band's level in dB relative to a full-scale sine: `power` holds the
// power spectrum's bins (mean squares of 16-bit samples). A band without power
// reads `floorDb`.
void BandLevels(const BandTaps& taps, const float* power, int32_t bins, float floorDb, float* levels);

} // namespace spectrum
