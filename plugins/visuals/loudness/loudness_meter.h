// Loudness's measurement: EBU R128 loudness and true peak of the stereo
// samples, by libebur128.
//
// [one thread at a time] A meter keeps what it has heard. Add and Read never
// block or allocate; the integrated loudness is kept as a histogram, so hours
// of sound take no more memory than seconds.
#pragma once

#include <cstdint>
#include <memory>

namespace loudness {

// The engine's blocks are at this rate.
constexpr unsigned kSampleRate = 44100;

// Levels in LUFS and dBTP; -infinity where there is nothing to measure yet
// (silence, or too little sound for the integrated loudness's gates).
struct Readings {
    double momentary;  // the last 400 ms
    double shortTerm;  // the last 3 s
    double integrated; // everything heard, gated
    double truePeak;   // the highest true peak heard, of either channel
    double blockPeak;  // the true peak of the last block added
};

class Meter {
public:
    explicit Meter(unsigned sampleRate = kSampleRate);
    ~Meter();
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // False when libebur128 could not make its state (no memory); the meter
    // then reads -infinity throughout.
    bool Valid() const;

    // `frames` interleaved left, right pairs at full scale 32768.
    void Add(const int16_t* samples, int32_t frames);
    Readings Read() const;
    // Forgets everything heard.
    void Reset();

private:
    struct State; // libebur128's
    unsigned fRate;
    std::unique_ptr<State> fState;
};

} // namespace loudness
