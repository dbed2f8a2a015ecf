// Beat: pulses on the music's beats, its tempo and its onsets, from aubio,
// on the SDK's plug-in shell.
#include <algorithm>
#include <memory>

#include "../common/canvas.h"
#include "beat_tracker.h"
#include "beat_view.h"
#include "vxshell/Visual.h"

namespace {

// Times of recent events, the oldest overwritten.
template <int32_t kSize> struct Recent {
    double at[kSize] = {};
    int32_t count = 0, next = 0;
    void Add(double t) {
        at[next] = t;
        next = (next + 1) % kSize;
        count = std::min(count + 1, kSize);
    }
    // Their ages at `now` into `ages`; answers how many.
    int32_t Ages(double now, float* ages) const {
        for (int32_t i = 0; i < count; i++)
            ages[i] = float(now - at[i]);
        return count;
    }
};

class Beat : public vxshell::Visual {
public:
    void DrawRGB32(uint32* pixels, vxshell::Size size, const vxshell::Block& block, uint32 color) override {
        const int32_t frames = block.samples ? std::max(block.count, 0) / 2 : 0;
        const beat::BlockBeats heard = fTracker.Add(block.samples, frames);
        if (heard.onsets > 0)
            fOnsets.Add(heard.lastOnsetSeconds);
        if (heard.pulse)
            fPulses.Add(heard.pulseSeconds);
        const double now = fTracker.Seconds();
        beat::Scene scene;
        scene.sincePulse = fTracker.SincePulse();
        scene.bpm = fTracker.Bpm();
        scene.onsets = fOnsets.Ages(now, fOnsetAges);
        scene.onsetAges = fOnsetAges;
        scene.pulses = fPulses.Ages(now, fPulseAges);
        scene.pulseAges = fPulseAges;
        beat::Draw(pixels, size.width, size.height, scene, PulseColor(color));
    }

private:
    // The user's colour; white, the default, pulses a warm orange.
    static uint32_t PulseColor(uint32_t rgba) {
        const uint32_t pixel = visuals::PixelOfRgba(rgba);
        return pixel == 0xFFFFFF ? 0xFF8C30 : pixel;
    }

    // Onsets and pulses of the timeline's seconds, with room to spare.
    static constexpr int32_t kKept = 64;
    beat::Tracker fTracker;
    Recent<kKept> fOnsets, fPulses;
    float fOnsetAges[kKept] = {}, fPulseAges[kKept] = {};
};

const vxshell::PluginInfo kBeat = {
    "vortaxis-beat",
    "Beat",
    "Beat, pulses on the beat and the tempo by the Vortaxis authors, heard with aubio\n"
    "Contact: vortaxis@example.org\n",
    [] { return std::unique_ptr<vxshell::Visual>(new Beat); },
};

} // namespace

VORTAXIS_SHELL_PLUGIN(kBeat)
