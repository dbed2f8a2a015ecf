// Loudness and Beat against memset of the same region: "LoudnessDraw" and
// "BeatDraw" (the picture from the readings) beside "LoudnessBlock" and
// "BeatBlock" (the whole block: libebur128's or aubio's analysis, then the
// picture). Each is compared with "Memset/RGB32/WxH" (plugin_render_bench.cpp),
// one clear of the region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "beat/beat_tracker.h"
#include "beat/beat_view.h"
#include "bench/baseline.h"
#include "bench/picture_drawing.h"
#include "loudness/loudness_meter.h"
#include "loudness/loudness_view.h"

namespace {

constexpr int32_t kFrames = 1024;

using Size = vxbench::PictureSize;
constexpr auto& kSizes = vxbench::kPictureSizes;

// A kick on every beat at 120 BPM over a tone, as music might be.
std::vector<int16_t> Samples(int64_t start) {
    // Interleaved stereo, two values per frame. `start` is the block's first frame within the
    // song, so the tone and the beat run on across block borders.
    std::vector<int16_t> block(2 * kFrames);
    for (int32_t i = 0; i < kFrames; i++) {
        const double t = double(start + i) / 44100.0;
        // Seconds since the last kick: 0.5 s apart is 120 a minute. The kick fades by exp(-30 *
        // beat), to about 5% after 0.1 s.
        const double beat = std::fmod(t, 0.5);
        // The two amplitudes add up to at most 28000, below the int16_t limit of 32767, so the
        // cast below cannot overflow.
        const double v = 8000 * std::sin(2 * M_PI * 220 * t) +
                         20000 * std::exp(-beat * 30) * std::sin(2 * M_PI * 60 * beat);
        block[size_t(2 * i)] = block[size_t(2 * i + 1)] = int16_t(v);
    }
    return block;
}

template <typename Draw> void Drawing(benchmark::State& state, Size size, Draw draw) {
    vxbench::TimeDrawing(state, size, draw);
}

std::string Name(const char* subject, Size size) {
    return vxbench::PictureBenchName(subject, size);
}

// The ratio printer swaps the subject for the baseline and keeps the rest of the name:
// "LoudnessDraw/RGB32/80x60" is set against "Memset/RGB32/80x60". A pair whose baseline did not
// run is left out.
const BaselineFor loudnessDrawBaseline("LoudnessDraw", "Memset");
const BaselineFor loudnessBlockBaseline("LoudnessBlock", "Memset");
const BaselineFor beatDrawBaseline("BeatDraw", "Memset");
const BaselineFor beatBlockBaseline("BeatBlock", "Memset");

// Ten seconds of blocks, looped, so the analyses see sound that goes on.
const std::vector<std::vector<int16_t>>& Song() {
    static const std::vector<std::vector<int16_t>> blocks = [] {
        std::vector<std::vector<int16_t>> out;
        // Gives 431 blocks: the last starts at frame 440320 and runs 344 frames past the ten
        // seconds.
        for (int64_t start = 0; start < 441000; start += kFrames)
            out.push_back(Samples(start));
        return out;
    }();
    return blocks;
}

// The meter with a ring of short-term readings, one per pixel column, filled with -20 until blocks
// replace them. After the 431 blocks of the song a 640 wide ring still has 209 such entries, while
// an 80 wide one has wrapped five times.
struct LoudnessState {
    explicit LoudnessState(Size size) : history(size_t(size.width), -20.0f) {}
    void Block(const std::vector<int16_t>& samples) {
        meter.Add(samples.data(), kFrames);
        readings = meter.Read();
        history[size_t(head)] = float(readings.shortTerm);
        // `head` is the slot written next, which in a full ring holds the oldest reading.
        head = (head + 1) % int32_t(history.size());
    }
    void Draw(uint32_t* pixels, Size size) {
        loudness::Draw(pixels, size.width, size.height, readings, history.data(), int32_t(history.size()),
                       head, -23.0, 0x40D060);
    }
    loudness::Meter meter;
    loudness::Readings readings{};
    std::vector<float> history;
    int32_t head = 0;
};

// The tracker with a ring of the last 64 onset times, in seconds. Block takes at most one onset
// from each block, the last one heard.
struct BeatState {
    void Block(const std::vector<int16_t>& samples) {
        beat::BlockBeats heard = tracker.Add(samples.data(), kFrames);
        if (heard.onsets > 0)
            onsets[(next++) % 64] = float(heard.lastOnsetSeconds);
        now = tracker.Seconds();
    }
    void Draw(uint32_t* pixels, Size size) {
        float ages[64];
        // Times become ages relative to the end of the last block. A slot not yet filled holds 0,
        // so its age is the whole time heard so far.
        for (int i = 0; i < 64; i++)
            ages[i] = float(now) - onsets[i];
        beat::Scene scene{tracker.SincePulse(), tracker.Bpm(), ages, 64, ages, 8};
        beat::Draw(pixels, size.width, size.height, scene, 0xFF8C30);
    }
    beat::Tracker tracker;
    float onsets[64] = {};
    int next = 0;
    double now = 0;
};

// The initializer does the work: it registers the benchmarks before main runs them. The lambdas
// capture by copy because they are called after this loop has ended.
[[maybe_unused]] const bool registered = [] {
    for (const Size size : kSizes) {
        benchmark::RegisterBenchmark(Name("LoudnessDraw", size).c_str(), [=](benchmark::State& state) {
            LoudnessState s(size);
            // The whole song is analysed before timing starts, so the loop measures only the
            // drawing of one fixed set of readings.
            for (const auto& block : Song())
                s.Block(block);
            Drawing(state, size, [&](uint32_t* pixels) { s.Draw(pixels, size); });
        });
        benchmark::RegisterBenchmark(Name("LoudnessBlock", size).c_str(), [=](benchmark::State& state) {
            LoudnessState s(size);
            size_t i = 0;
            Drawing(state, size, [&](uint32_t* pixels) {
                // `i` lives outside the timed loop, so each iteration analyses the next block,
                // going back to the first after 431.
                s.Block(Song()[i++ % Song().size()]);
                s.Draw(pixels, size);
            });
        });
        benchmark::RegisterBenchmark(Name("BeatDraw", size).c_str(), [=](benchmark::State& state) {
            BeatState s;
            for (const auto& block : Song())
                s.Block(block);
            Drawing(state, size, [&](uint32_t* pixels) { s.Draw(pixels, size); });
        });
        benchmark::RegisterBenchmark(Name("BeatBlock", size).c_str(), [=](benchmark::State& state) {
            BeatState s;
            size_t i = 0;
            Drawing(state, size, [&](uint32_t* pixels) {
                s.Block(Song()[i++ % Song().size()]);
                s.Draw(pixels, size);
            });
        });
    }
    return true;
}();

} // namespace
