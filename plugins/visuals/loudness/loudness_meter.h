// Loudness's measurement: EBU R128 loudness and true peak of the stereo
// samples, by libebur128.
//
// [one thread at a time] A meter keeps what it has heard. Add and Read never
// block or allocate; the integrated loudness is kept as a histogram, so hours
// of sound take no more memory than seconds. The momentary and short-term
// windows and the song's own measures (integrated loudness, true peak) are
// kept apart, so that a new song starts the latter afresh while the windows
// go on hearing the music's last seconds.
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
    double integrated; // everything heard since the song started, gated
    double truePeak;   // the highest true peak heard since then, of either channel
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
    // A new song: its integrated loudness and true peak start from nothing;
    // the momentary and short-term readings carry on. Allocates (libebur128's
    // state), so it is not for a drawing thread.
    void StartSong();

private:
    struct State; // libebur128's
    unsigned fRate;
    std::unique_ptr<State> fWindows; // momentary and short-term
    std::unique_ptr<State> fSong;    // integrated and true peak
};

} // namespace loudness
