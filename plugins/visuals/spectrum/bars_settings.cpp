#include "bars_settings.h"

#include "../common/field_text.h"

namespace spectrum {

std::vector<std::string> SettingsTexts(const Settings& s) {
    const char* weighting = s.weighting == Weighting::kA ? "A" : s.weighting == Weighting::kC ? "C" : "Z";
    return {"1/" + std::to_string(s.perOctave), weighting, visuals::NumberText(s.rangeDb),
            visuals::NumberText(s.smoothing), visuals::NumberText(s.fallDbPerSecond)};
}

std::string ParseSettings(const std::vector<std::string>& texts, Settings& settings) {
    if (texts.size() < 5)
        return "Spectrum: a setting is missing";
    Settings parsed;
    std::string bands = visuals::Trimmed(texts[0]);
    if (bands.rfind("1/", 0) == 0)
        bands = bands.substr(2);
    double perOctave = 0;
    if (!visuals::ParseNumber(bands, 1, 24, perOctave) ||
        (perOctave != 1 && perOctave != 2 && perOctave != 3 && perOctave != 6 && perOctave != 12 &&
         perOctave != 24))
        return "Bands: 1/1, 1/2, 1/3, 1/6, 1/12 or 1/24 octave";
    parsed.perOctave = int(perOctave);
    const std::string weighting = visuals::Lowered(texts[1]);
    if (weighting == "a")
        parsed.weighting = Weighting::kA;
    else if (weighting == "c")
        parsed.weighting = Weighting::kC;
    else if (weighting == "z" || weighting == "none")
        parsed.weighting = Weighting::kNone;
    else
        return "Weighting: A, C or Z (none)";
    double value = 0;
    if (!visuals::ParseNumber(texts[2], 10, 140, value))
        return "Range: 10 to 140 dB";
    parsed.rangeDb = float(value);
    if (!visuals::ParseNumber(texts[3], 0, 0.95, value))
        return "Smoothing: 0 to 0.95";
    parsed.smoothing = float(value);
    if (!visuals::ParseNumber(texts[4], 1, 200, value))
        return "Peak fall: 1 to 200 dB a second";
    parsed.fallDbPerSecond = float(value);
    settings = parsed;
    return {};
}

} // namespace spectrum
