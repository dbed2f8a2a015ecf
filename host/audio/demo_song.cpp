/*
 * Synthesises a short stereo song by adding voices into one buffer of doubles and converting the
 * sum to 16 bits at the end. Each Add function places its notes on a grid of beats or eighths and
 * passes Mix a function from seconds since the note's start to a sample value. Only Render limits
 * the level, so voices may overlap and sum past 1.0 before it. The noise seeds depend on the beat
 * alone, which keeps the result repeatable.
 */
#include "host/audio/demo_song.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vxplay {

namespace {

constexpr int32 kRate = 44100;
constexpr int kBars = 5;
constexpr int kBeatsPerBar = 4;
constexpr double kBeatSeconds = 0.5;
constexpr double kEighthSeconds = kBeatSeconds / 2;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Equal temperament: note 69 is 440 Hz and 12 notes down halves it, so 57 gives 220 Hz.
double NoteFrequency(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// A small deterministic noise source, the same on every machine.
class Noise {
public:
    explicit Noise(uint32 seed) : fState(seed) {}
    double Next() {
        fState = fState * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, lie in [0, 2), so the result lies in [-1,
        // 1).
        return double(fState >> 8) / double(1 << 23) - 1.0;
    }

private:
    uint32 fState;
};

class Mix {
public:
    // fRight takes its size from fLeft, which works because fLeft is declared first and so is
    // initialised first.
    explicit Mix(double seconds) : fLeft(size_t(seconds * kRate)), fRight(fLeft.size()) {}

    // Adds voice(t) for t from 0 to `seconds` after `start`, with a gain per side.
    template <typename Voice>
    void Add(double start, double seconds, double leftGain, double rightGain, Voice voice) {
        size_t first = size_t(std::lround(start * kRate));
        size_t length = size_t(seconds * kRate);
        // Whatever runs past the end of the song is dropped: the last melody echo starts at 9.375
        // s and lasts 0.98 s, so it is cut at 10 s.
        for (size_t i = 0; i < length && first + i < fLeft.size(); i++) {
            double value = voice(double(i) / kRate);
            fLeft[first + i] += leftGain * value;
            fRight[first + i] += rightGain * value;
        }
    }

    // Soft-clips the sum into 16-bit stereo.
    DecodedAudio Render() const {
        DecodedAudio audio;
        audio.sampleRate = kRate;
        audio.samples.reserve(fLeft.size() * 2);
        for (size_t i = 0; i < fLeft.size(); i++) {
            // tanh stays within -1 and 1, so the result cannot exceed 30000 and fits int16 however
            // many voices add up. A sum of 1.0 becomes 22848.
            audio.samples.push_back(int16(std::lround(std::tanh(fLeft[i]) * 30000.0)));
            audio.samples.push_back(int16(std::lround(std::tanh(fRight[i]) * 30000.0)));
        }
        return audio;
    }

private:
    std::vector<double> fLeft;
    std::vector<double> fRight;
};

// Short attack and release around a note, so that notes do not click.
double Edges(double t, double length) {
    constexpr double kRamp = 0.005;
    // Rises from 0 to 1 over the first 5 ms and falls back over the last 5 ms: 2.5 ms into a note
    // the gain is 0.5. The inner maximum keeps it from going negative past the end.
    return std::min({1.0, t / kRamp, std::max(0.0, (length - t) / kRamp)});
}

void AddDrums(Mix& mix) {
    for (int beat = 0; beat < kBars * kBeatsPerBar; beat++) {
        double start = beat * kBeatSeconds;
        // The kick: a pitch falling from 120 Hz to 45 Hz, gone within 0.4 s.
        mix.Add(start, 0.4, 1.0, 1.0, [](double t) {
            // The phase is the integral of the frequency 45 + 75 * exp(-t / 0.04). Multiplying
            // that falling frequency by t directly would bend the pitch wrongly.
            double phase = kTwoPi * (45 * t + 75 * 0.04 * (1 - std::exp(-t / 0.04)));
            return 0.95 * std::sin(phase) * std::exp(-t / 0.11) * Edges(t, 0.4);
        });
        if (beat % 2 == 1) {
            Noise noise(uint32(beat) * 7919u + 1u);
            // The lambda is mutable because it owns its noise state, which moves on by one step
            // per sample; Add must therefore call it once for each frame, in order.
            mix.Add(start, 0.3, 1.0, 0.6, [noise](double t) mutable {
                double body = 0.2 * std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.05);
                return (0.3 * noise.Next() * std::exp(-t / 0.07) + body) * Edges(t, 0.3);
            });
        }
        Noise hiss(uint32(beat) * 104729u + 3u);
        double previous = 0;
        mix.Add(start + kEighthSeconds, 0.08, 0.1, 1.0, [hiss, previous](double t) mutable {
            double value = hiss.Next();
            double high = value - previous; // a first difference keeps only the hiss
            previous = value;
            return 0.12 * high * std::exp(-t / 0.02) * Edges(t, 0.08);
        });
    }
}

void AddBass(Mix& mix) {
    static constexpr int kRoots[kBars] = {33, 29, 36, 31, 33}; // A1 F1 C2 G1 A1
    static constexpr int kSteps[8] = {0, 0, 12, 0, 7, 0, 12, 7};
    // Slightly shorter than an eighth (0.25 s), so each bass note ends 30 ms before the next
    // begins.
    constexpr double kLength = 0.22;
    for (int bar = 0; bar < kBars; bar++) {
        for (int step = 0; step < 8; step++) {
            // Steps are semitones above the bar's root: root 33 is 55 Hz, and step 12 raises it an
            // octave to 110 Hz.
            double frequency = NoteFrequency(kRoots[bar] + kSteps[step]);
            double start = (bar * 8 + step) * kEighthSeconds;
            mix.Add(start, kLength, 1.0, 0.2, [frequency](double t) {
                double phase = kTwoPi * frequency * t;
                double square = 0;
                // Odd harmonics weighted by 1/n approximate a square wave; stopping at the seventh
                // keeps the tone far below half the sample rate.
                for (int harmonic = 1; harmonic <= 7; harmonic += 2)
                    square += std::sin(harmonic * phase) / harmonic;
                return 0.22 * square * std::exp(-t / 0.2) * Edges(t, kLength);
            });
        }
    }
}

// Times count eighths from the start of the song, eight to a bar, so startEighth 8 is the second
// bar, at 2 s.
struct MelodyNote {
    int startEighth;
    int eighths;
    int midiNote;
};

void AddMelody(Mix& mix) {
    static constexpr MelodyNote kTune[] = {
        {0, 2, 69},  {2, 1, 72},  {3, 1, 74},  {4, 2, 76},  {6, 2, 74}, // A minor
        {8, 2, 72},  {10, 2, 69}, {12, 4, 65},                          // F
        {16, 2, 67}, {18, 1, 72}, {19, 1, 76}, {20, 4, 79},             // C
        {24, 2, 74}, {26, 2, 71}, {28, 2, 67}, {30, 2, 74},             // G
        {32, 2, 76}, {34, 2, 72}, {36, 4, 69},                          // A minor
    };
    constexpr double kEchoDelay = 0.375;
    for (const MelodyNote& note : kTune) {
        double frequency = NoteFrequency(note.midiNote);
        double start = note.startEighth * kEighthSeconds;
        double length = note.eighths * kEighthSeconds - 0.02;
        auto voice = [frequency, length](double t) {
            // The sine term is vibrato: its derivative moves the frequency by 0.4 percent either
            // way, 5.5 times a second, so 440 Hz swings by about 1.8 Hz.
            double phase = kTwoPi * frequency * t + 0.004 * frequency / 5.5 * std::sin(kTwoPi * 5.5 * t);
            double tone = std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
            return 0.2 * tone * std::exp(-t / 0.6) * Edges(t, length);
        };
        mix.Add(start, length, 0.1, 1.0, voice);
        mix.Add(start + kEchoDelay, length, 0.45, 0.0, voice);
    }
}

} // namespace

DecodedAudio MakeDemoSong() {
    Mix mix(kBars * kBeatsPerBar * kBeatSeconds);
    AddDrums(mix);
    AddBass(mix);
    AddMelody(mix);
    return mix.Render();
}

} // namespace vxplay
