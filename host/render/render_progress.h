// How far a render has come, on standard error: a bar redrawn in place
// (elapsed and total time of the video, time left) when it is a terminal, one
// line per tenth otherwise.
#pragma once

#include <chrono>
#include <cstdio>

namespace vxplay {

class RenderProgress {
public:
    // `totalSeconds` of video to write; 0 when not known beforehand, and then
    // the lines count seconds instead of tenths.
    RenderProgress(double totalSeconds, bool terminal, std::FILE* out = stderr);

    // [feeder thread] `doneSeconds` of video are written.
    void Update(double doneSeconds);
    // [host thread] Draws the bar a last time and ends its line.
    void Finish(double doneSeconds);

private:
    void DrawBar(double doneSeconds);

    double fTotal;
    bool fTerminal;
    std::FILE* fOut;
    std::chrono::steady_clock::time_point fStart;
    std::chrono::steady_clock::time_point fLastDrawn;
    int fStepsTold = 0; // tenths (or 10-second stretches) said so far
    bool fDrawn = false;
};

} // namespace vxplay
