// Spectrogram's settings as the view shows them, and how typed text becomes them.
#pragma once

#include <string>
#include <vector>

#include "waterfall_view.h"

namespace spectrogram {

struct Settings {
    ColorMap map = ColorMap::kMagma;
    float topDb = -10.0f;  // the map's brightest level, relative to a full-scale sine
    float rangeDb = 90.0f; // from the brightest to the darkest
};

// The fields' texts: "Colours" ("magma" or "viridis"), "Top", "Range".
std::vector<std::string> SettingsTexts(const Settings& settings);
// Reads the texts in that order. Answers "" and sets `settings`, or a message
// naming the field and what it takes, leaving `settings` alone: the map magma
// or viridis, the top -60 to 0 dB, the range 10 to 140 dB.
std::string ParseSettings(const std::vector<std::string>& texts, Settings& settings);

} // namespace spectrogram
