// Counts flashes in a sequence of pictures, for the tests, on its own terms:
// each pixel's relative luminance and red in double precision, its
// transitions found from its own series, and a second's flashes over the
// picture as the count that more than a quarter of the pixels reach.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/support/SupportDefs.h"

namespace vxtest {

struct FlashCounts {
    int general = 0; // the most flashes in any one second over more than a quarter
    int red = 0;
};

class FlashCounter {
public:
    // Every `step`-th pixel of every `step`-th row is followed.
    explicit FlashCounter(int step = 1) : fStep(step) {}

    // One picture of packed R, G, B triples.
    void Add(const std::vector<uint8>& rgb, int32 width, int32 height) {
        size_t k = 0;
        for (int32 y = 0; y < height; y += fStep) {
            for (int32 x = 0; x < width; x += fStep, k++) {
                const uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                if (k == fPixels.size())
                    fPixels.emplace_back();
                Follow(fPixels[k], p[0], p[1], p[2], fFrames);
            }
        }
        fFrames++;
    }

    // Over every closed second of `fps` + 1 pictures.
    FlashCounts Worst(int fps) const {
        FlashCounts worst;
        for (int64 start = 0; start == 0 || start + fps < fFrames; start++) {
            worst.general = std::max(worst.general, InWindow(start, start + fps, false));
            worst.red = std::max(worst.red, InWindow(start, start + fps, true));
        }
        return worst;
    }

private:
    struct Series {
        bool started = false;
        double luma = 0, red = 0; // at the last extreme
        bool redSaturated = false;
        int lumaTrend = 0, redTrend = 0;
        std::vector<int64> lumaTurns, redTurns; // picture indices of transitions
    };

    static double Linear(uint8 v) {
        static const std::vector<double> table = [] {
            std::vector<double> values;
            for (int i = 0; i < 256; i++) {
                double c = i / 255.0;
                values.push_back(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
            }
            return values;
        }();
        return table[v];
    }

    static void Follow(Series& s, uint8 r8, uint8 g8, uint8 b8, int64 frame) {
        double r = Linear(r8), g = Linear(g8), b = Linear(b8);
        double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        double red = std::max(0.0, (r - g - b) * 320);
        bool saturated = r > 0 && r / (r + g + b) >= 0.8;
        if (!s.started) {
            s = Series{true, luma, red, saturated, 0, 0, {}, {}};
            return;
        }
        // General: a move of a tenth from the last extreme, the darker side
        // below 0.8, against the last move.
        double darker = std::min(luma, s.luma);
        if (s.lumaTrend != 0 && (luma - s.luma) * s.lumaTrend > 0) {
            s.luma = luma;
        } else if (std::fabs(luma - s.luma) >= 0.1 - 1e-9 && darker < 0.8) {
            s.lumaTrend = luma > s.luma ? 1 : -1;
            s.luma = luma;
            s.lumaTurns.push_back(frame);
        }
        if (s.redTrend != 0 && (red - s.red) * s.redTrend > 0) {
            s.red = red;
            s.redSaturated = saturated;
        } else if (std::fabs(red - s.red) > 20 && (saturated || s.redSaturated) &&
                   (red > s.red ? 1 : -1) != s.redTrend) {
            s.redTrend = red > s.red ? 1 : -1;
            s.red = red;
            s.redSaturated = saturated;
            s.redTurns.push_back(frame);
        }
    }

    int InWindow(int64 first, int64 last, bool red) const {
        if (fPixels.empty())
            return 0;
        std::vector<int> flashes;
        for (const Series& s : fPixels) {
            const std::vector<int64>& turns = red ? s.redTurns : s.lumaTurns;
            auto from = std::lower_bound(turns.begin(), turns.end(), first);
            auto to = std::upper_bound(turns.begin(), turns.end(), last);
            flashes.push_back(int(to - from) / 2);
        }
        std::sort(flashes.begin(), flashes.end(), std::greater<int>());
        return flashes[flashes.size() / 4]; // reached by more than a quarter
    }

    int fStep;
    int64 fFrames = 0;
    std::vector<Series> fPixels;
};

} // namespace vxtest
