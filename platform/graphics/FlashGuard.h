// Keeps a stream of pictures from flashing faster than photosensitive viewers
// can bear: no more than three general flashes, and no more than three red
// flashes, in any one second over more than a quarter of the picture.
//
// A general transition of a pixel is a change of its relative luminance by at
// least a tenth of the maximum, the darker state below 0.80; a red transition
// a change of (R - G - B) x 320 (linear values, negatives as 0) by more than
// 20 where one of the two states is saturated red (R / (R + G + B) >= 0.8). A
// pixel's transitions alternate in direction and are measured from its last
// extreme, so a slow fade counts as one. The picture makes a transition once
// more than a quarter of its pixels have each made one the same way since its
// last transition; two opposing ones are a flash. A frame that would make a
// seventh transition of a kind within a second is blended toward the frame
// shown before it, as far as it can be without making one. Frames that keep
// within the limit pass untouched.
//
// Cost: a pixel shown again (the same R, G, B as last time) cannot move, so a
// picture is one compare against the last one shown plus the work on the
// pixels that changed, judged eight at a time with each colour's measures
// from a table kept across pictures; only a frame that would come too soon
// after six transitions is judged again at several blends, and then only
// over its changed pixels, neighbours in the same state judged once.
//
// [one thread at a time] Holds the history of the pictures it has passed;
// never blocks.
#pragma once

#include <deque>
#include <vector>

#include "platform/support/SupportDefs.h"

namespace graphics_private {
class MeasureTable;
}

class FlashGuard {
public:
    FlashGuard();

    enum class Layout {
        kXrgb32, // 32-bit words 0xXXRRGGBB in the machine's order (B, G, R, X in memory here)
        kRgb24,  // R, G, B bytes
    };

    // Transitions (two to a flash) of either kind allowed in any one second.
    static constexpr int kTransitionsPerSecond = 6;

    // Takes the next picture to show, `height` rows of `width` pixels
    // `stride` bytes apart, at `seconds` (not earlier than the last one's),
    // and damps it in place where it would flash. A new size starts a new
    // history. Answers whether it changed the picture.
    bool Pass(uint8* pixels, int32 width, int32 height, int32 stride, double seconds,
              Layout layout = Layout::kXrgb32);

    // Pixels [left, right] x [top, bottom]; empty when left > right.
    struct Area {
        int32 left = 0, top = 0, right = -1, bottom = -1;
    };

    // The same judgement, the picture left as it is: takes the next picture
    // from `pixels` (kXrgb32, the X byte ignored) and keeps `shown` (kXrgb32,
    // X 0xFF, `shownStride` bytes a row) the picture to show, writing only
    // the pixels whose shown colour changes (all of them for the first
    // picture of a history). `shown` must hold what the last call left there.
    // Answers whether it damped the picture; `written`, if given, receives
    // the box around the pixels it wrote.
    bool PassTo(const uint8* pixels, int32 stride, uint8* shown, int32 shownStride, int32 width, int32 height,
                double seconds, Area* written = nullptr);

    // Forgets the history: the next picture passes untouched.
    void Reset();

    // Whether the common path may use AVX2 lanes (by default it does where
    // the processor has them); its decisions and bytes are the same either
    // way. For tests and benchmarks of the other path.
    void UseWideLanes(bool use);

private:
    // The picture's transitions of one kind.
    struct Tracker {
        int8 direction = 0;    // of the last one; 0 before the first
        int64 rising = 0;      // pixels that rose since then
        int64 falling = 0;     // pixels that fell since then
        std::deque<double> at; // when the recent ones happened
    };
    // What a candidate picture would do.
    struct Outcome {
        int64 rising[2] = {0, 0}; // general, red
        int64 falling[2] = {0, 0};
    };
    // Neighbouring pixels of one row that changed to the same colour from the
    // same shown colour and state, so that any blend moves them alike.
    struct Run {
        uint32 index;  // of the first pixel, row by row
        uint32 length; // pixels
        uint32 colour; // the new one, 0x00RRGGBB
    };

    // Where the picture to show goes: into the picture itself (only damped
    // pixels written), or into a separate one (every changed pixel written).
    struct Output {
        uint8* pixels = nullptr;
        int32 stride = 0;
        bool separate = false;
        Area written;
        void Wrote(int32 x, int32 y, int32 length);
    };

    template <int kBytes, int kRed, int kGreen, int kBlue>
    bool PassAs(const uint8* pixels, int32 stride, double seconds);
    template <int kBytes, int kRed, int kGreen, int kBlue> void Start(const uint8* pixels, int32 stride);
    // Moves every changed pixel to its new colour and answers what that did.
    template <int kBytes, int kRed, int kGreen, int kBlue> Outcome Commit(const uint8* pixels, int32 stride);
    // Gathers the changed pixels into fRuns.
    template <int kBytes, int kRed, int kGreen, int kBlue> void FindRuns(const uint8* pixels, int32 stride);
    // Blends the runs toward their new colour by blend / 256, writing the
    // colours into the output, and answers what that did.
    template <int kBytes, int kRed, int kGreen, int kBlue> Outcome Apply(int32 blend);
    // Whether blending the runs by blend / 256 would make a transition of a
    // kind in `kinds`; stops as soon as that is known.
    template <int kBytes, int kRed, int kGreen, int kBlue> bool WouldTransit(int32 blend, int kinds);
    // The kinds whose next transition would come too soon at `seconds`, as bits.
    int Full(double seconds);
    // Whether `outcome` would make a transition of a kind in `kinds`.
    bool Transits(const Outcome& outcome, int kinds) const;
    void Record(const Outcome& outcome, double seconds);
    // The measures of the colours seen so far (fMeasureSlots), made at first use.
    graphics_private::MeasureTable Measures();

    int32 fWidth = 0, fHeight = 0;
    std::vector<uint32> fShown;        // the last picture passed, 0x00RRGGBB
    std::vector<uint16> fLumaRef;      // each pixel's luminance at its last extreme, 0..65535
    std::vector<uint16> fRedRef;       // and its red, (R - G - B) x 200
    std::vector<uint8> fDirection;     // bits 0-1: luminance (1 up, 2 down), 2-3: red, 4: red ref saturated
    std::vector<uint8> fJoined;        // the pixel has risen (1) or fallen (2) since the picture's last
                                       // luminance transition; bits 2-3 the same for red
    std::vector<Run> fRuns;            // the changed pixels of the picture being judged
    Output fOut;                       // of the picture being judged
    Tracker fTrackers[2];              // general, red
    std::vector<uint32> fMeasureSlots; // colour -> measures, direct-mapped; kept across histories
    bool fWideLanes;
};
