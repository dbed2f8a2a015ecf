// Spectrum's settings as the view shows them, and how typed text becomes them.
#pragma once

#include <string>
#include <vector>

#include "bands.h"

namespace spectrum {

struct Settings {
    int perOctave = 3;                      // 1/3 octave
    Weighting weighting = Weighting::kNone; // Z
    float rangeDb = 72.0f;                  // the scale's bottom, below 0 dBFS
    float smoothing = 0.6f;                 // 0 to 0.95
    float fallDbPerSecond = 20.0f;          // the peak marks'
};

// The fields' texts: "Bands" ("1/3"), "Weighting" ("A", "C" or "Z"), "Range",
// "Smoothing", "Peak fall".
std::vector<std::string> SettingsTexts(const Settings& settings);
// Reads the texts in that order. Answers "" and sets `settings`, or a message
// naming the field and what it takes, leaving `settings` alone. Bands take
// 1/1, 1/2, 1/3, 1/6, 1/12 or 1/24 (or the denominator alone); weighting A, C,
// Z or none; range 10 to 140 dB; smoothing 0 to 0.95; fall 1 to 200 dB/s.
std::string ParseSettings(const std::vector<std::string>& texts, Settings& settings);

} // namespace spectrum
