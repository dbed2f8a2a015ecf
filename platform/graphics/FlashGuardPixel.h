// What the flash guard knows of one pixel and how a new colour moves it,
// shared by its files (FlashGuard.cpp, FlashGuardLanes.cpp); not for other
// callers.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/support/SupportDefs.h"

namespace graphics_private {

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

constexpr uint32 kColourBits = 0x00FFFFFF;

struct Linear {
    std::array<float, 256> value;
    Linear() {
        for (int i = 0; i < 256; i++) {
            double c = i / 255.0;
            value[size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

inline const Linear& linear() {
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

// lround of a value from 0 to 65536, without the library call. Adding a
// half is exact there except below 0.5 (0.5 - 2^-25 would round up to 1),
// which rounds to 0; checked against lroundf for every float of the range.
inline int32 RoundHalfUp(float value) {
    const int32 rounded = int32(value + 0.5f);
    return value < 0.5f ? 0 : rounded;
}

struct Measured {
    int32 luma, red;
    bool saturated;
};

inline Measured Measure(uint32 colour) {
    const Linear& table = linear();
    float r = table.value[colour >> 16], g = table.value[(colour >> 8) & 0xFF],
          b = table.value[colour & 0xFF];
    Measured m;
    m.luma = RoundHalfUp((0.2126f * r + 0.7152f * g + 0.0722f * b) * 65535.0f);
    float excess = r - g - b;
    m.red = excess > 0 ? RoundHalfUp(excess * kRedScale) : 0;
    m.saturated = r > 0 && r >= 0.8f * (r + g + b);
    return m;
}

// One pixel's state before and after it takes a colour.
struct PixelState {
    uint16 lumaRef, redRef;
    uint8 direction, joined;
};

// Moves `state` to what `m` makes of it; answers the joins no earlier
// picture of the pixel has made since the picture's last transitions
// (bits as in fJoined).
inline uint8 Judge(const Measured& m, PixelState& state) {
    uint8 lumaDirection = state.direction & 3, redDirection = (state.direction >> kRedShift) & 3;
    bool redRefSaturated = (state.direction & kRedSaturated) != 0;
    int lumaMove = StepLuma(m.luma, state.lumaRef, lumaDirection);
    int redMove = StepRed(m.red, m.saturated, state.redRef, redDirection, redRefSaturated);
    // Each pixel counts once toward the picture's next transition.
    uint8 joins = uint8((lumaMove > 0   ? kJoinedRising
                         : lumaMove < 0 ? kJoinedFalling
                                        : 0) |
                        (redMove > 0   ? kJoinedRising << 2
                         : redMove < 0 ? kJoinedFalling << 2
                                       : 0));
    uint8 fresh = joins & ~state.joined;
    state.joined |= joins;
    state.direction =
        uint8(lumaDirection | (redDirection << kRedShift) | (redRefSaturated ? kRedSaturated : 0));
    return fresh;
}

// The pixel at `p` as 0x00RRGGBB.
template <int kBytes, int kRed, int kGreen, int kBlue> inline uint32 ColourAt(const uint8* p) {
    if constexpr (kBytes == 4 && kRed == 2 && kGreen == 1 && kBlue == 0 &&
                  std::endian::native == std::endian::little) {
        uint32 word;
        std::memcpy(&word, p, 4);
        return word & kColourBits;
    } else {
        return uint32(p[kRed]) << 16 | uint32(p[kGreen]) << 8 | p[kBlue];
    }
}

// XRGB words in this machine's order: a pixel's colour is its low 24 bits.
template <int kBytes, int kRed, int kGreen, int kBlue>
constexpr bool kWholeWords =
    kBytes == 4 && kRed == 2 && kGreen == 1 && kBlue == 0 && std::endian::native == std::endian::little;

// Each colour's measures, kept across pictures in a direct-mapped table of
// `kSlots` (a spectrogram's map or a scene's few colours stay in it). Exact
// by construction: a slot holds what Measure gave for its colour.
// [one thread at a time] The slots are the caller's, 2 x kSlots words
// zeroed at first: the keys, then the values.
class MeasureTable {
public:
    static constexpr int kHashShift = 21;
    static constexpr size_t kSlots = size_t(1) << (32 - kHashShift);
    // A key: the colour's 24 bits, kValid, kSaturated. A value: the
    // luminance in bits 0-15, the red in bits 16-31 (both below 65536).
    static constexpr uint32 kValid = 1u << 24, kSaturated = 1u << 25, kKeyBits = 0x01FFFFFF;
    static constexpr uint32 kHash = 0x9E3779B1u;

    explicit MeasureTable(uint32* slots) : fKeys(slots), fValues(slots + kSlots) {}

    Measured Of(uint32 colour) {
        const uint32 slot = (colour * kHash) >> kHashShift;
        const uint32 key = fKeys[slot];
        if ((key & kKeyBits) != (colour | kValid)) {
            const Measured m = Measure(colour);
            fKeys[slot] = colour | kValid | (m.saturated ? kSaturated : 0);
            fValues[slot] = uint32(m.luma) | uint32(m.red) << 16;
            return m;
        }
        const uint32 value = fValues[slot];
        return Measured{int32(value & 0xFFFF), int32(value >> 16), (key & kSaturated) != 0};
    }

    const uint32* Keys() const { return fKeys; }
    const uint32* Values() const { return fValues; }

private:
    uint32* fKeys;
    uint32* fValues;
};

// The fresh joins of `pixels` pixels, added to what a picture does.
inline void Add(uint8 fresh, int64 pixels, int64 rising[2], int64 falling[2]) {
    rising[0] += (fresh & kJoinedRising) != 0 ? pixels : 0;
    falling[0] += (fresh & kJoinedFalling) != 0 ? pixels : 0;
    rising[1] += (fresh & (kJoinedRising << 2)) != 0 ? pixels : 0;
    falling[1] += (fresh & (kJoinedFalling << 2)) != 0 ? pixels : 0;
}

} // namespace graphics_private
