#include "loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace loudness {
namespace {

constexpr double kNothing = -std::numeric_limits<double>::infinity();

constexpr int kWindowsMode = EBUR128_MODE_M | EBUR128_MODE_S;
constexpr int kSongMode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;

double Decibels(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : kNothing;
}

// One of libebur128's readings, -infinity where it has none.
double Reading(int (*read)(ebur128_state*, double*), ebur128_state* st) {
    double value = 0;
    return read(st, &value) == EBUR128_SUCCESS && std::isfinite(value) ? value : kNothing;
}

} // namespace

struct Meter::State {
    State(unsigned rate, int mode) : st(ebur128_init(2, rate, mode)) {}
    ~State() {
        if (st != nullptr)
            ebur128_destroy(&st);
    }
    ebur128_state* st;
};

Meter::Meter(unsigned sampleRate)
    : fRate(sampleRate), fWindows(std::make_unique<State>(sampleRate, kWindowsMode)),
      fSong(std::make_unique<State>(sampleRate, kSongMode)) {}

Meter::~Meter() = default;

bool Meter::Valid() const {
    return fWindows->st != nullptr && fSong->st != nullptr;
}

void Meter::Add(const int16_t* samples, int32_t frames) {
    if (!Valid() || samples == nullptr || frames <= 0)
        return;
    ebur128_add_frames_short(fWindows->st, samples, size_t(frames));
    ebur128_add_frames_short(fSong->st, samples, size_t(frames));
}

Readings Meter::Read() const {
    Readings r{kNothing, kNothing, kNothing, kNothing, kNothing};
    if (!Valid())
        return r;
    r.momentary = Reading(&ebur128_loudness_momentary, fWindows->st);
    r.shortTerm = Reading(&ebur128_loudness_shortterm, fWindows->st);
    ebur128_state* st = fSong->st;
    r.integrated = Reading(&ebur128_loudness_global, st);
    double peak = 0, last = 0;
    for (unsigned channel = 0; channel < 2; channel++) {
        double p = 0;
        if (ebur128_true_peak(st, channel, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
        if (ebur128_prev_true_peak(st, channel, &p) == EBUR128_SUCCESS)
            last = std::max(last, p);
    }
    r.truePeak = Decibels(peak);
    r.blockPeak = Decibels(last);
    return r;
}

void Meter::Reset() {
    fWindows = std::make_unique<State>(fRate, kWindowsMode);
    StartSong();
}

void Meter::StartSong() {
    fSong = std::make_unique<State>(fRate, kSongMode);
}

} // namespace loudness
