// Loudness's settings as the view shows them, and how typed text becomes them.
#pragma once

#include <string>

namespace loudness {

// The targets users meet: EBU R128's for broadcast, and the streaming
// services' usual one.
constexpr double kBroadcastTarget = -23.0, kStreamingTarget = -14.0;

// The "Target" field's text for `target`: "-23" or "-14".
std::string TargetText(double target);
// Reads the field: -23 or -14, with or without ".0" and " LUFS". Answers ""
// and sets `target`, or a message for the user, leaving it alone.
std::string ParseTarget(const std::string& text, double& target);

} // namespace loudness
