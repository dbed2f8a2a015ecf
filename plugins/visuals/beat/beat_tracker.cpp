#include "beat_tracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace beat {
namespace {

// aubio's analysis: 1024-frame windows every 256 frames (5.8 ms), fine
// enough to place a beat well within a block.
constexpr uint_t kWindow = 1024, kHop = 256;
// The grid is fitted to this many of aubio's latest beats, and needs this
// many before it is trusted.
constexpr int32_t kFitBeats = 12, kTrustBeats = 4;
// Tempi outside this range are not believed.
constexpr double kSlowest = 40, kFastest = 250;
// A beat tracker often locks onto eighth notes, twice the tempo a listener
// taps; tempi above this are taken at half.
constexpr double kFoldAbove = 180;
// aubio reports a beat or an onset a few hops after it; what it reports is
// believed only if the sound within this many hops before reached kAudible.
constexpr int32_t kGateHops = 32;  // 186 ms
constexpr float kAudible = 0.003f; // -50 dBFS

} // namespace

struct Tracker::Impl {
    explicit Impl(unsigned rate) : rate(rate) {
        tempo = new_aubio_tempo("default", kWindow, kHop, rate);
        onset = new_aubio_onset("default", kWindow, kHop, rate);
        // Its own silence gate (-70 dB) looks at the hop in which it reports
        // an onset, which for a short click is already quiet; ours
        // (kAudible) looks back.
        if (onset != nullptr)
            aubio_onset_set_silence(onset, -90);
        input = new_fvec(kHop);
        tempoOut = new_fvec(2);
        onsetOut = new_fvec(1);
    }
    ~Impl() {
        if (tempo != nullptr)
            del_aubio_tempo(tempo);
        if (onset != nullptr)
            del_aubio_onset(onset);
        for (fvec_t* v : {input, tempoOut, onsetOut})
            if (v != nullptr)
                del_fvec(v);
    }
    bool Valid() const {
        return tempo != nullptr && onset != nullptr && input != nullptr && tempoOut != nullptr &&
               onsetOut != nullptr;
    }

    // One hop through aubio; counts onsets and takes beats into the grid.
    void Hop(BlockBeats& result) {
        peaks[size_t(hops % kGateHops)] = hopPeak;
        hops++;
        hopPeak = 0;
        const bool audible = *std::max_element(peaks, peaks + kGateHops) >= kAudible;
        aubio_tempo_do(tempo, input, tempoOut);
        if (tempoOut->data[0] != 0 && audible)
            TakeBeat(double(aubio_tempo_get_last_s(tempo)));
        aubio_onset_do(onset, input, onsetOut);
        if (onsetOut->data[0] != 0 && audible) {
            result.onsets++;
            result.lastOnsetSeconds = lastOnset = double(aubio_onset_get_last_s(onset));
        }
    }

    void TakeBeat(double at) {
        blockBeat = at;
        beats[size_t(beatCount % kFitBeats)] = at;
        beatCount++;
        lastBeat = at;
        Fit();
    }

    // A least-squares line through the latest beats, each numbered by how
    // many periods it lies from the newest: its slope is the period, and it
    // passes the newest beat's place on the grid.
    void Fit() {
        const int32_t n = int32_t(std::min<int64_t>(beatCount, kFitBeats));
        if (n < kTrustBeats)
            return;
        double guess = double(aubio_tempo_get_period_s(tempo));
        if (!(guess > 60.0 / kFastest && guess < 60.0 / kSlowest))
            guess = period > 0 ? period : (lastBeat - Beat(1));
        if (!(guess > 0))
            return;
        double sk = 0, st = 0, skk = 0, skt = 0;
        for (int32_t i = 0; i < n; i++) {
            const double t = Beat(i);
            const double k = std::round((t - lastBeat) / guess);
            sk += k;
            st += t;
            skk += k * k;
            skt += k * t;
        }
        const double d = n * skk - sk * sk;
        if (!(d > 0))
            return;
        const double slope = (n * skt - sk * st) / d;
        if (!(slope > 60.0 / kFastest && slope < 60.0 / kSlowest))
            return;
        const double fitted = (st - slope * sk) / n; // the newest beat's place
        int32_t fold = 1;
        while (60.0 / (slope * fold) > kFoldAbove)
            fold *= 2;
        // Of the beats a folded grid could keep, the ones in step with the
        // pulses so far, so that the pulse does not skip between them.
        double best = fitted;
        if (fold > 1 && lastPulse > -1e8) {
            double nearest = 1e9;
            for (int32_t j = 0; j < fold; j++) {
                const double candidate = fitted - j * slope;
                const double cycles = (candidate - lastPulse) / (slope * fold);
                const double off = std::fabs(cycles - std::round(cycles));
                if (off < nearest)
                    nearest = off, best = candidate;
            }
        }
        period = slope * fold;
        anchor = best;
    }

    // The i-th newest beat taken (0 the newest).
    double Beat(int32_t i) const { return beats[size_t((beatCount - 1 - i) % kFitBeats)]; }

    bool GridHolds(double now) const {
        return period > 0 && beatCount >= kTrustBeats && now - lastBeat <= std::max(3.0, 4 * period);
    }

    unsigned rate;
    aubio_tempo_t* tempo = nullptr;
    aubio_onset_t* onset = nullptr;
    fvec_t* input = nullptr;
    fvec_t* tempoOut = nullptr;
    fvec_t* onsetOut = nullptr;
    uint_t filled = 0;   // of input
    int64_t frames = 0;  // added so far
    uint32_t dither = 1; // the dither's generator
    double beats[kFitBeats] = {};
    int64_t beatCount = 0; // taken since the grid last lapsed
    double lastBeat = -1e9;
    double period = 0, anchor = 0;
    double lastPulse = -1e9;
    double blockBeat = -1; // the beat aubio found in the block being added
    double lastOnset = -1e9;
    float peaks[kGateHops] = {}; // of the latest hops, a ring
    int64_t hops = 0;
    float hopPeak = 0; // of the hop being filled
};

Tracker::Tracker(unsigned sampleRate) : fImpl(std::make_unique<Impl>(sampleRate)) {}

Tracker::~Tracker() = default;

bool Tracker::Valid() const {
    return fImpl->Valid();
}

BlockBeats Tracker::Add(const int16_t* samples, int32_t frames) {
    BlockBeats result;
    Impl& s = *fImpl;
    if (!s.Valid() || samples == nullptr || frames <= 0)
        return result;
    const double start = double(s.frames) / s.rate;
    s.blockBeat = -1;
    for (int32_t i = 0; i < frames; i++) {
        // aubio's onset detector finds nothing in digital silence's wake (its
        // threshold follows a median of zeros), so a dither far below
        // hearing (-80 dBFS) keeps it listening; what it then finds in the
        // dither alone is gated out (kAudible).
        s.dither = s.dither * 1664525u + 1013904223u;
        const float dither = (float(s.dither >> 8) / float(1 << 24) - 0.5f) * 2e-4f;
        const float mono = (float(samples[2 * i]) + float(samples[2 * i + 1])) / 65536.0f;
        s.hopPeak = std::max(s.hopPeak, std::fabs(mono));
        s.input->data[s.filled++] = mono + dither;
        if (s.filled == kHop) {
            s.Hop(result);
            s.filled = 0;
        }
    }
    s.frames += frames;
    const double end = double(s.frames) / s.rate;
    double candidate = -1;
    // The grid pulses only while the music plays: an onset within the last
    // beat and a half.
    if (s.GridHolds(end) && end - s.lastOnset <= 1.5 * s.period) {
        // The grid's next beat at or after the block's start.
        const double next = s.anchor + std::ceil((start - s.anchor) / s.period - 1e-9) * s.period;
        if (next < end)
            candidate = next;
    } else {
        if (end - s.lastBeat > std::max(3.0, 4 * s.period)) {
            s.beatCount = 0; // the music lost its beat: start afresh
            s.period = 0;
        }
        candidate = s.blockBeat; // until the grid holds, aubio's own beats
    }
    if (candidate >= 0 && candidate - s.lastPulse >= std::max(kMinPulseSeconds, 0.5 * s.period)) {
        result.pulse = true;
        result.pulseSeconds = candidate;
        s.lastPulse = candidate;
    }
    return result;
}

double Tracker::Bpm() const {
    const Impl& s = *fImpl;
    return s.GridHolds(double(s.frames) / s.rate) ? 60.0 / s.period : 0.0;
}

double Tracker::Seconds() const {
    return double(fImpl->frames) / fImpl->rate;
}

double Tracker::SincePulse() const {
    return Seconds() - fImpl->lastPulse;
}

} // namespace beat
