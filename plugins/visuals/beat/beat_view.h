// Beat's drawing: a disc in the middle that swells and brightens on each
// pulse and fades after it, the tempo in figures at the top left, and along
// the bottom a timeline of the last seconds' onsets (thin ticks) and pulses
// (bright ones), the newest at the right.
//
// The disc never covers a quarter of the picture, and pulses come at most
// three a second (beat_tracker.h), so Beat stays within the flash limit on
// its own.
//
// Pure functions of their arguments. They allocate nothing, never block and
// write only inside the region they are given.
#pragma once

#include <cstdint>

namespace beat {

constexpr double kTimelineSeconds = 4.0;
// How fast a pulse fades: its level falls by e each this many seconds.
constexpr double kPulseFade = 0.12;

// What to draw.
struct Scene {
    double sincePulse = 1e9;          // seconds since the last pulse
    double bpm = 0;                   // 0: not known
    const float* onsetAges = nullptr; // seconds ago, any order
    int32_t onsets = 0;
    const float* pulseAges = nullptr;
    int32_t pulses = 0;
};

// The disc's level 0..1: 1 at the pulse, fading; 0 before any pulse and
// once faded below 1 %.
float PulseLevel(double sincePulse);

struct DiscPlace {
    float x = 0, y = 0; // centre
    float largest = 0;  // radius at a pulse
};
// The disc's place in a width x height picture, above the timeline.
DiscPlace PlaceDisc(int32_t width, int32_t height);
// The rows the timeline takes at the bottom.
int32_t TimelineRows(int32_t height);
// The radius at `level`: from 0.6 of the largest at rest to the largest.
float DiscRadius(const DiscPlace& place, float level);

// The tempo as shown: "120 BPM", "--- BPM" when not known.
void TempoText(double bpm, char* out, int32_t size);

// One picture; `color` (0x00RRGGBB) lights the disc and the pulses.
void Draw(uint32_t* pixels, int32_t width, int32_t height, const Scene& scene, uint32_t color);

} // namespace beat
