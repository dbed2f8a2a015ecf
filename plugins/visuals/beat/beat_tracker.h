// Beat's analysis: onsets and beats by aubio, and from aubio's beats a steady
// beat grid, whose period gives the tempo and whose beats become the pulses,
// so that a beat aubio lets pass still pulses on time.
//
// [one thread at a time] Add never blocks; it allocates nothing once the
// tracker is made (aubio's buffers and the tracker's rings are made then).
#pragma once

#include <cstdint>
#include <memory>

namespace beat {

// The engine's blocks are at this rate.
constexpr unsigned kSampleRate = 44100;
// Pulses are at least this far apart, so that they never flash more than
// three times a second: faster tempi pulse every other beat.
constexpr double kMinPulseSeconds = 0.34;

// What one block held.
struct BlockBeats {
    bool pulse = false;      // a beat fell within the block
    double pulseSeconds = 0; // when, since the tracker started
    int32_t onsets = 0;      // onsets found in the block
    double lastOnsetSeconds = -1;
};

class Tracker {
public:
    explicit Tracker(unsigned sampleRate = kSampleRate);
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // False when aubio could not make its objects; the tracker then hears
    // nothing.
    bool Valid() const;

    // `frames` interleaved left, right pairs at full scale 32768, following
    // those added before.
    BlockBeats Add(const int16_t* samples, int32_t frames);

    // Beats a minute, once the grid has held for a few beats; 0 before, and
    // again after a few seconds without beats. Above 180 the tempo is taken
    // at half (a tracker locked onto eighth notes), and the grid with it.
    double Bpm() const;
    // Seconds of sound added so far.
    double Seconds() const;
    // Seconds since the last pulse, or a large number before the first.
    double SincePulse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

} // namespace beat
