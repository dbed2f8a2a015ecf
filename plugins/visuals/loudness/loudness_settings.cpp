#include "loudness_settings.h"

#include <cstdlib>

namespace loudness {

std::string TargetText(double target) {
    return target == kStreamingTarget ? "-14" : "-23";
}

std::string ParseTarget(const std::string& text, double& target) {
    const std::string refusal = "Target: -23 (EBU R128, broadcast) or -14 (streaming), in LUFS";
    size_t start = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (start == std::string::npos)
        return refusal;
    std::string value = text.substr(start, end - start + 1);
    for (const char* unit : {"LUFS", "lufs", "LKFS", "lkfs"}) {
        const std::string suffix = unit;
        if (value.size() > suffix.size() &&
            value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0)
            value = value.substr(0, value.find_last_not_of(" \t", value.size() - suffix.size() - 1) + 1);
    }
    char* stop = nullptr;
    const double number = std::strtod(value.c_str(), &stop);
    if (value.empty() || stop == nullptr || *stop != '\0' ||
        (number != kBroadcastTarget && number != kStreamingTarget))
        return refusal;
    target = number;
    return "";
}

} // namespace loudness
