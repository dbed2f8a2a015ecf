// How the visuals read what a user typed into their settings fields: the
// whole text must be the value, white space around it aside.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace visuals {

// The text without white space at either end.
inline std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        begin++;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        end--;
    return text.substr(begin, end - begin);
}

// A decimal number within [low, high]; false for anything else (empty text,
// trailing characters, NaN, out of range).
inline bool ParseNumber(const std::string& text, double low, double high, double& value) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(parsed) || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The text in lower case, for names typed in any case.
inline std::string Lowered(const std::string& text) {
    std::string lowered = Trimmed(text);
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The number in its shortest plain form ("70", "0.6").
inline std::string NumberText(double value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace visuals
