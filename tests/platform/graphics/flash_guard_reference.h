// The flash guard's decisions written plainly, every candidate judged over
// every pixel: what the guard in the platform must match picture for picture
// and pixel for pixel, however it gets there.
#pragma once

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/graphics/FlashGuard.h"
#include "platform/support/SupportDefs.h"

namespace vxtest {

class ReferenceFlashGuard {
public:
    using Layout = FlashGuard::Layout;
    static constexpr int kTransitionsPerSecond = 6;

    bool Pass(uint8* pixels, int32 width, int32 height, int32 stride, double seconds,
              Layout layout = Layout::kXrgb32);
    void Reset();

private:
    struct Tracker {
        int8 direction = 0;
        int64 rising = 0;
        int64 falling = 0;
        std::deque<double> at;
    };
    struct Outcome {
        int64 rising[2] = {0, 0};
        int64 falling[2] = {0, 0};
    };

    template <int kBytes, int kRed, int kGreen, int kBlue>
    bool PassAs(uint8* pixels, int32 stride, double seconds);
    template <int kBytes, int kRed, int kGreen, int kBlue>
    Outcome Try(uint8* pixels, int32 stride, int32 blend, bool commit);
    template <int kBytes, int kRed, int kGreen, int kBlue> void Start(const uint8* pixels, int32 stride);
    int Full(double seconds);
    bool Transits(const Outcome& outcome, int kinds) const;
    void Record(const Outcome& outcome, double seconds);

    int32 fWidth = 0, fHeight = 0;
    std::vector<uint8> fShown; // packed R, G, B
    std::vector<uint16> fLumaRef;
    std::vector<uint16> fRedRef;
    std::vector<uint8> fDirection;
    std::vector<uint8> fJoined;
    Tracker fTrackers[2];
};

namespace reference_detail {

// Luminance in 1/65535 of the maximum; red as (R - G - B) x 320, times 200.
constexpr int32 kLumaStep = 6554;    // a tenth of the maximum, rounded up
constexpr int32 kLumaDarker = 52429; // the darker state must be below 0.80
constexpr int32 kRedStep = 20 * 200; // must be exceeded
constexpr int32 kRedScale = 320 * 200;

constexpr uint8 kUp = 1, kDown = 2;
constexpr uint8 kRedShift = 2;
constexpr uint8 kRedSaturated = 16;
// Whether a pixel has risen or fallen since the picture's last transition of
// the kind (luminance in bits 0-1, red in 2-3).
constexpr uint8 kJoinedRising = 1, kJoinedFalling = 2;

struct Linear {
    std::array<float, 256> value;
    Linear() {
        for (int i = 0; i < 256; i++) {
            double c = i / 255.0;
            value[size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

const Linear& linear() {
    static const Linear table;
    return table;
}

// The pixel's direction bits `direction` (kUp, kDown or 0) after `value`
// against `ref`: +1 it rose, -1 it fell, 0 neither; `ref` and `direction`
// follow the extreme.
inline int StepLuma(int32 value, uint16& ref, uint8& direction) {
    int32 last = ref;
    if (direction == kUp && value > last) {
        ref = uint16(value);
        return 0;
    }
    if (direction == kDown && value < last) {
        ref = uint16(value);
        return 0;
    }
    if (direction != kUp && value - last >= kLumaStep && last < kLumaDarker) {
        ref = uint16(value);
        direction = kUp;
        return 1;
    }
    if (direction != kDown && last - value >= kLumaStep && value < kLumaDarker) {
        ref = uint16(value);
        direction = kDown;
        return -1;
    }
    return 0;
}

inline int StepRed(int32 value, bool saturated, uint16& ref, uint8& direction, bool& refSaturated) {
    int32 last = ref;
    if ((direction == kUp && value > last) || (direction == kDown && value < last)) {
        ref = uint16(value);
        refSaturated = saturated;
        return 0;
    }
    if (!saturated && !refSaturated)
        return 0;
    int move = value - last > kRedStep ? 1 : last - value > kRedStep ? -1 : 0;
    if (move == 0 || (move > 0 && direction == kUp) || (move < 0 && direction == kDown))
        return 0;
    ref = uint16(value);
    refSaturated = saturated;
    direction = move > 0 ? kUp : kDown;
    return move;
}

inline void Measure(int red, int green, int blue, int32* luma, int32* redValue, bool* saturated) {
    const Linear& table = linear();
    float r = table.value[size_t(red)], g = table.value[size_t(green)], b = table.value[size_t(blue)];
    *luma = int32(std::lround((0.2126f * r + 0.7152f * g + 0.0722f * b) * 65535.0f));
    float excess = r - g - b;
    *redValue = excess > 0 ? int32(std::lround(excess * kRedScale)) : 0;
    *saturated = r > 0 && r >= 0.8f * (r + g + b);
}

// `from` moved toward `to` by blend / 256, rounded to nearest.
inline int Blend(int from, int to, int32 blend) {
    int32 d = (to - from) * blend;
    return from + (d >= 0 ? (d + 128) >> 8 : -((-d + 128) >> 8));
}

} // namespace reference_detail

using namespace reference_detail;

inline void ReferenceFlashGuard::Reset() {
    fWidth = fHeight = 0;
    fShown.clear();
    fLumaRef.clear();
    fRedRef.clear();
    fDirection.clear();
    fJoined.clear();
    for (Tracker& tracker : fTrackers)
        tracker = Tracker();
}

inline bool ReferenceFlashGuard::Pass(uint8* pixels, int32 width, int32 height, int32 stride, double seconds,
                                      Layout layout) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (width != fWidth || height != fHeight) {
        Reset();
        fWidth = width;
        fHeight = height;
    }
    // Little-endian words: blue first.
    if (layout == Layout::kXrgb32)
        return PassAs<4, 2, 1, 0>(pixels, stride, seconds);
    return PassAs<3, 0, 1, 2>(pixels, stride, seconds);
}

template <int kBytes, int kRed, int kGreen, int kBlue>
inline void ReferenceFlashGuard::Start(const uint8* pixels, int32 stride) {
    size_t count = size_t(fWidth) * size_t(fHeight);
    fShown.resize(count * 3);
    fLumaRef.resize(count);
    fRedRef.resize(count);
    fDirection.assign(count, 0);
    fJoined.assign(count, 0);
    for (int32 y = 0; y < fHeight; y++) {
        const uint8* row = pixels + int64(y) * stride;
        for (int32 x = 0; x < fWidth; x++) {
            size_t i = size_t(y) * size_t(fWidth) + size_t(x);
            const uint8* p = row + x * kBytes;
            uint8* shown = &fShown[i * 3];
            shown[0] = p[kRed];
            shown[1] = p[kGreen];
            shown[2] = p[kBlue];
            int32 luma, red;
            bool saturated;
            Measure(p[kRed], p[kGreen], p[kBlue], &luma, &red, &saturated);
            fLumaRef[i] = uint16(luma);
            fRedRef[i] = uint16(red);
            fDirection[i] = saturated ? kRedSaturated : 0;
        }
    }
}

template <int kBytes, int kRed, int kGreen, int kBlue>
inline ReferenceFlashGuard::Outcome ReferenceFlashGuard::Try(uint8* pixels, int32 stride, int32 blend,
                                                             bool commit) {
    Outcome outcome;
    int64 rising[2] = {0, 0}, falling[2] = {0, 0};
    for (int32 y = 0; y < fHeight; y++) {
        uint8* row = pixels + int64(y) * stride;
        for (int32 x = 0; x < fWidth; x++) {
            size_t i = size_t(y) * size_t(fWidth) + size_t(x);
            uint8* p = row + x * kBytes;
            uint8* shown = &fShown[i * 3];
            int r = Blend(shown[0], p[kRed], blend);
            int g = Blend(shown[1], p[kGreen], blend);
            int b = Blend(shown[2], p[kBlue], blend);
            int32 luma, red;
            bool saturated;
            Measure(r, g, b, &luma, &red, &saturated);
            uint16 lumaRef = fLumaRef[i], redRef = fRedRef[i];
            uint8 bits = fDirection[i];
            uint8 lumaDirection = bits & 3, redDirection = (bits >> kRedShift) & 3;
            bool redRefSaturated = (bits & kRedSaturated) != 0;
            int lumaMove = StepLuma(luma, lumaRef, lumaDirection);
            int redMove = StepRed(red, saturated, redRef, redDirection, redRefSaturated);
            // Each pixel counts once toward the picture's next transition.
            uint8 joined = fJoined[i];
            uint8 joins = uint8((lumaMove > 0   ? kJoinedRising
                                 : lumaMove < 0 ? kJoinedFalling
                                                : 0) |
                                (redMove > 0   ? kJoinedRising << 2
                                 : redMove < 0 ? kJoinedFalling << 2
                                               : 0));
            uint8 fresh = joins & ~joined;
            rising[0] += (fresh & kJoinedRising) != 0;
            falling[0] += (fresh & kJoinedFalling) != 0;
            rising[1] += (fresh & (kJoinedRising << 2)) != 0;
            falling[1] += (fresh & (kJoinedFalling << 2)) != 0;
            if (commit) {
                fJoined[i] = joined | joins;
                fLumaRef[i] = lumaRef;
                fRedRef[i] = redRef;
                fDirection[i] = uint8(lumaDirection | (redDirection << kRedShift) |
                                      (redRefSaturated ? kRedSaturated : 0));
                shown[0] = uint8(r);
                shown[1] = uint8(g);
                shown[2] = uint8(b);
                if (blend != 256) {
                    p[kRed] = uint8(r);
                    p[kGreen] = uint8(g);
                    p[kBlue] = uint8(b);
                }
            }
        }
    }
    for (int k = 0; k < 2; k++) {
        outcome.rising[k] = rising[k];
        outcome.falling[k] = falling[k];
    }
    return outcome;
}

inline int ReferenceFlashGuard::Full(double seconds) {
    int kinds = 0;
    for (int k = 0; k < 2; k++) {
        std::deque<double>& at = fTrackers[k].at;
        // A closed second: a transition exactly one second back still counts.
        while (!at.empty() && at.front() < seconds - 1.0 - 1e-6)
            at.pop_front();
        if (int(at.size()) >= kTransitionsPerSecond)
            kinds |= 1 << k;
    }
    return kinds;
}

namespace reference_detail {

// The direction (+1, -1) of the picture's transition `outcome` would make on
// top of what the tracker has gathered, or 0.
int Transition(int8 direction, int64 rising, int64 falling, int64 pixels) {
    bool up = direction != 1 && rising * 4 > pixels;
    bool down = direction != -1 && falling * 4 > pixels;
    if (up && down)
        return rising >= falling ? 1 : -1;
    return up ? 1 : down ? -1 : 0;
}

} // namespace reference_detail

inline bool ReferenceFlashGuard::Transits(const Outcome& outcome, int kinds) const {
    int64 pixels = int64(fWidth) * fHeight;
    for (int k = 0; k < 2; k++) {
        if ((kinds & (1 << k)) == 0)
            continue;
        const Tracker& t = fTrackers[k];
        int64 rising = t.direction == 1 ? 0 : t.rising + outcome.rising[k];
        int64 falling = t.direction == -1 ? 0 : t.falling + outcome.falling[k];
        if (Transition(t.direction, rising, falling, pixels) != 0)
            return true;
    }
    return false;
}

inline void ReferenceFlashGuard::Record(const Outcome& outcome, double seconds) {
    int64 pixels = int64(fWidth) * fHeight;
    for (int k = 0; k < 2; k++) {
        Tracker& t = fTrackers[k];
        t.rising = t.direction == 1 ? 0 : t.rising + outcome.rising[k];
        t.falling = t.direction == -1 ? 0 : t.falling + outcome.falling[k];
        int direction = Transition(t.direction, t.rising, t.falling, pixels);
        if (direction == 0)
            continue;
        t.direction = int8(direction);
        t.rising = t.falling = 0;
        t.at.push_back(seconds);
        uint8 keep = uint8(~((kJoinedRising | kJoinedFalling) << (2 * k)));
        for (uint8& joined : fJoined)
            joined &= keep;
    }
}

template <int kBytes, int kRed, int kGreen, int kBlue>
inline bool ReferenceFlashGuard::PassAs(uint8* pixels, int32 stride, double seconds) {
    if (fShown.empty()) {
        Start<kBytes, kRed, kGreen, kBlue>(pixels, stride);
        return false;
    }
    int full = Full(seconds);
    if (full == 0) {
        Record(Try<kBytes, kRed, kGreen, kBlue>(pixels, stride, 256, true), seconds);
        return false;
    }
    if (!Transits(Try<kBytes, kRed, kGreen, kBlue>(pixels, stride, 256, false), full)) {
        Record(Try<kBytes, kRed, kGreen, kBlue>(pixels, stride, 256, true), seconds);
        return false;
    }
    // The furthest blend toward the new picture that makes no transition of
    // a kind that has had its share; none at all (the last picture) is safe,
    // since a pixel shown again does not move.
    int32 safe = 0, unsafe = 256;
    while (unsafe - safe > 1) {
        int32 mid = (safe + unsafe) / 2;
        if (Transits(Try<kBytes, kRed, kGreen, kBlue>(pixels, stride, mid, false), full))
            unsafe = mid;
        else
            safe = mid;
    }
    Record(Try<kBytes, kRed, kGreen, kBlue>(pixels, stride, safe, true), seconds);
    return true;
}

} // namespace vxtest
