/*
 * Reports a render's progress in one of two ways. On a terminal, Update redraws one line at most
 * about every 100 ms and Finish draws it a last time. Elsewhere Update prints a line for each step
 * passed since the last call, counted in fStepsTold, and Finish prints nothing.
 */
#include "host/render/render_progress.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vxplay {

namespace {

constexpr int kBarWidth = 30;
constexpr double kSecondsPerLine = 10; // when the total is not known

// Rounds to whole seconds and treats negative times as zero: 59.6 gives "1:00" and 3661 gives
// "1:01:01".
std::string Clock(double seconds) {
    long whole = std::lround(std::max(0.0, seconds));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

RenderProgress::RenderProgress(double totalSeconds, bool terminal, std::FILE* out)
    : fTotal(totalSeconds), fTerminal(terminal), fOut(out), fStart(std::chrono::steady_clock::now()),
      fLastDrawn(fStart) {}

void RenderProgress::Update(double doneSeconds) {
    if (fTerminal) {
        auto now = std::chrono::steady_clock::now();
        // The first bar is drawn at once; later ones wait, since blocks can come far faster than
        // anyone can read.
        if (fDrawn && now - fLastDrawn < std::chrono::milliseconds(100))
            return;
        fLastDrawn = now;
        DrawBar(doneSeconds);
        return;
    }
    if (fTotal > 0) {
        // The tiny addition keeps a share that rounding left just under a tenth from being told
        // late. With 25 of 60 seconds done, steps is 4 and the loop prints whichever of the lines
        // from 10% to 40% are still untold.
        int steps = int(std::floor(std::min(doneSeconds / fTotal, 1.0) * 10 + 1e-9));
        for (; fStepsTold < steps; fStepsTold++)
            std::fprintf(fOut, "vxplay: rendered %d%% (%s of %s)\n", (fStepsTold + 1) * 10,
                         Clock(fTotal * (fStepsTold + 1) / 10).c_str(), Clock(fTotal).c_str());
    } else {
        int steps = int(doneSeconds / kSecondsPerLine);
        for (; fStepsTold < steps; fStepsTold++)
            std::fprintf(fOut, "vxplay: rendered %s\n", Clock((fStepsTold + 1) * kSecondsPerLine).c_str());
    }
    std::fflush(fOut);
}

void RenderProgress::DrawBar(double doneSeconds) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
    if (fTotal > 0) {
        double share = std::clamp(doneSeconds / fTotal, 0.0, 1.0);
        int filled = int(share * kBarWidth);
        std::string bar(size_t(filled), '#');
        bar.append(size_t(kBarWidth - filled), '-');
        // Assumes the rest goes at the average speed so far: 15 of 60 seconds done in 5 gives 5 *
        // 45 / 15, so "0:15" left, beside a bar of 7 filled cells. With nothing done there is no
        // speed to go by.
        std::string left = doneSeconds > 0 ? Clock(elapsed * (fTotal - doneSeconds) / doneSeconds) : "?";
        std::fprintf(fOut, "\rvxplay: rendering [%s] %3d%% %s / %s, %s left ", bar.c_str(), int(share * 100),
                     Clock(doneSeconds).c_str(), Clock(fTotal).c_str(), left.c_str());
    } else {
        std::fprintf(fOut, "\rvxplay: rendering %s ", Clock(doneSeconds).c_str());
    }
    std::fflush(fOut);
    fDrawn = true;
}

void RenderProgress::Finish(double doneSeconds) {
    if (fTerminal) {
        DrawBar(doneSeconds);
        fDrawn = false;
        std::fputc('\n', fOut);
        std::fflush(fOut);
    }
}

} // namespace vxplay
