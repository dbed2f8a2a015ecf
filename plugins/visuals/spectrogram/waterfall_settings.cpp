#include "waterfall_settings.h"

#include "../common/field_text.h"

namespace spectrogram {

std::vector<std::string> SettingsTexts(const Settings& s) {
    return {s.map == ColorMap::kMagma ? "magma" : "viridis", visuals::NumberText(s.topDb),
            visuals::NumberText(s.rangeDb)};
}

std::string ParseSettings(const std::vector<std::string>& texts, Settings& settings) {
    if (texts.size() < 3)
        return "Spectrogram: a setting is missing";
    Settings parsed;
    const std::string map = visuals::Lowered(texts[0]);
    if (map == "magma")
        parsed.map = ColorMap::kMagma;
    else if (map == "viridis")
        parsed.map = ColorMap::kViridis;
    else
        return "Colours: magma or viridis";
    double value = 0;
    if (!visuals::ParseNumber(texts[1], -60, 0, value))
        return "Top: -60 to 0 dB";
    parsed.topDb = float(value);
    if (!visuals::ParseNumber(texts[2], 10, 140, value))
        return "Range: 10 to 140 dB";
    parsed.rangeDb = float(value);
    settings = parsed;
    return {};
}

} // namespace spectrogram
