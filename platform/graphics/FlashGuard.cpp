/*
 * Compares each picture with the one last shown, counts the pixels that brighten, darken or change
 * in red, and blends the picture back where those counts would make a transition too many. Pass
 * and PassTo set up fOut and hand over to PassAs, which seeds the per-pixel records from a first
 * picture. Later pictures go through Commit in one sweep while neither kind has used up its share.
 * Otherwise FindRuns gathers the changes, WouldTransit tries blends without altering the records,
 * and Apply carries out the chosen one. Record must follow Commit or Apply, since it turns their
 * counts into transitions and clears the marks they left in fJoined.
 */
#include "platform/graphics/FlashGuard.h"

#include "platform/graphics/FlashGuardLanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace graphics_private;

namespace {

// Neighbouring pixels often share a colour: the last one measured is kept.
// (The blends' colours are mostly new ones: a table of them would cost a
// look-up and a store for each, for little.)
class MeasureCache {
public:
    // The reference points into the cache itself, so the next call with another colour overwrites
    // what it refers to.
    const Measured& Of(uint32 colour) {
        if (colour != fColour) {
            fColour = colour;
            fMeasured = Measure(colour);
        }
        return fMeasured;
    }

private:
    uint32 fColour = 0xFFFFFFFF; // never a pixel's 0x00RRGGBB
    Measured fMeasured{};
};

// `from` moved toward `to` by blend / 256, rounded to nearest.
inline int Blend(int from, int to, int32 blend) {
    // The magnitude is rounded and the sign put back, so steps up and down are equally long. At
    // blend 128, 10 toward 13 gives (384 + 128) >> 8 = 2, so 12; 13 toward 10 also moves by 2, to
    // 11.
    int32 d = (to - from) * blend;
    return from + (d >= 0 ? (d + 128) >> 8 : -((-d + 128) >> 8));
}

inline uint32 BlendColour(uint32 from, uint32 to, int32 blend) {
    // Blend would reach `to` exactly at 256 as well; returning early just saves the arithmetic.
    if (blend == 256)
        return to;
    uint32 r = uint32(Blend(int(from >> 16), int(to >> 16), blend));
    uint32 g = uint32(Blend(int((from >> 8) & 0xFF), int((to >> 8) & 0xFF), blend));
    uint32 b = uint32(Blend(int(from & 0xFF), int(to & 0xFF), blend));
    return r << 16 | g << 8 | b;
}

// One row of the picture beside the guard's record of it (each pointer at
// the row's first pixel).
struct RowState {
    const uint32* shown;
    const uint16* lumaRef;
    const uint16* redRef;
    const uint8* direction;
    const uint8* joined;
};

// Must stay a multiple of the 4 words and 8 half-words that a 16-byte vector holds, because the
// vector loops step by those amounts and have no remainder loop.
constexpr int32 kBlock = 16;

// The bits in which a block of XRGB words differs from its colours shown
// (0 when it is shown again).
inline uint32 WordsDiffer(const uint8* words, const uint32* shown) {
#if defined(__SSE2__)
    // This path answers 1 for any difference, not the differing bits, so callers can test the
    // result against 0 but not read it as a mask.
    __m128i differ = _mm_setzero_si128();
    for (int32 k = 0; k < kBlock; k += 4) {
        __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + k * 4));
        __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + k));
        differ = _mm_or_si128(differ, _mm_xor_si128(now, was));
    }
    // The X byte of the picture may hold anything while the shown colour has 0 there; without the
    // mask, unchanged pixels would count as changed.
    differ = _mm_and_si128(differ, _mm_set1_epi32(int(kColourBits)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) == 0xFFFF ? 0 : 1;
#else
    uint32 differ = 0;
    for (int32 k = 0; k < kBlock; k++) {
        uint32 word;
        std::memcpy(&word, words + k * 4, 4);
        differ |= word ^ shown[k];
    }
    return differ & kColourBits;
#endif
}

// The first pixel from `x` on whose colour is not the one shown, or `width`;
// pixels shown again are passed over a block at a time.
template <int kBytes, int kRed, int kGreen, int kBlue>
inline int32 NextChanged(const uint8* row, const uint32* shown, int32 x, int32 width) {
    // The block loop finds only the block that holds a change; the loop after it finds the pixel.
    // With width 40 and a change at 21, block 0-15 is passed, block 16-31 stops the loop, and the
    // search from 16 ends at 21.
    for (; x + kBlock <= width; x += kBlock) {
        uint32 differ = 0;
        if constexpr (kWholeWords<kBytes, kRed, kGreen, kBlue>) {
            differ = WordsDiffer(row + x * 4, shown + x);
        } else {
            for (int32 k = 0; k < kBlock; k++)
                differ |= ColourAt<kBytes, kRed, kGreen, kBlue>(row + (x + k) * kBytes) ^ shown[x + k];
        }
        if (differ != 0)
            break;
    }
    for (; x < width; x++) {
        if (ColourAt<kBytes, kRed, kGreen, kBlue>(row + x * kBytes) != shown[x])
            return x;
    }
    return width;
}

#if defined(__SSE2__)
// Whether the block of XRGB words at `words` (pixel `at` of the row) and
// its records all equal the run's.
inline bool BlockAlike(const uint8* words, const RowState& state, int32 at, uint32 colour, uint32 shown,
                       uint16 lumaRef, uint16 redRef, uint8 direction, uint8 joined) {
    // Differences from the four records and the picture are gathered into one vector, so a single
    // compare at the end decides. Only the picture's words need the mask, as shown colours are
    // stored with a zero top byte.
    const __m128i mask = _mm_set1_epi32(int(kColourBits));
    const __m128i colours = _mm_set1_epi32(int(colour)), shownColours = _mm_set1_epi32(int(shown));
    __m128i differ = _mm_setzero_si128();
    for (int32 k = 0; k < kBlock; k += 4) {
        __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + k * 4));
        __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.shown + at + k));
        differ = _mm_or_si128(differ, _mm_and_si128(_mm_xor_si128(now, colours), mask));
        differ = _mm_or_si128(differ, _mm_xor_si128(was, shownColours));
    }
    // The casts to int16 keep the bit pattern, which is what matters for an XOR; references above
    // 32767 compare correctly.
    const __m128i lumas = _mm_set1_epi16(int16(lumaRef)), reds = _mm_set1_epi16(int16(redRef));
    for (int32 k = 0; k < kBlock; k += 8) {
        differ = _mm_or_si128(
            differ,
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.lumaRef + at + k)), lumas));
        differ = _mm_or_si128(
            differ,
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.redRef + at + k)), reds));
    }
    static_assert(kBlock == 16, "one vector of direction and joined bytes");
    differ = _mm_or_si128(
        differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.direction + at)),
                              _mm_set1_epi8(char(direction))));
    differ = _mm_or_si128(differ,
                          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.joined + at)),
                                        _mm_set1_epi8(char(joined))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// The end of the run that starts at changed pixel `x`: the pixels after it
// that change to the same colour from the same shown colour and state.
template <int kBytes, int kRed, int kGreen, int kBlue>
inline int32 RunEnd(const uint8* row, const RowState& state, int32 x, int32 width) {
    const uint32 colour = ColourAt<kBytes, kRed, kGreen, kBlue>(row + x * kBytes), shown = state.shown[x];
    // Two 16-bit references, and below them two state bytes, are packed into one word so that
    // `differs` can check a pixel with few operations.
    const uint32 refs = uint32(state.lumaRef[x]) << 16 | state.redRef[x];
    const uint32 bits = uint32(state.direction[x]) << 8 | state.joined[x];
    auto differs = [&](int32 at) {
        return (ColourAt<kBytes, kRed, kGreen, kBlue>(row + at * kBytes) ^ colour) |
               (state.shown[at] ^ shown) | ((uint32(state.lumaRef[at]) << 16 | state.redRef[at]) ^ refs) |
               ((uint32(state.direction[at]) << 8 | state.joined[at]) ^ bits);
    };
    // A run holds at least its first pixel, so ForEachRun moves forward on each round.
    int32 end = x + 1;
    // Runs of one are common (noise, edges): no block is tried for them,
    // and the next colour alone mostly tells.
    if (end < width &&
        (ColourAt<kBytes, kRed, kGreen, kBlue>(row + end * kBytes) != colour || differs(end) != 0))
        return end;
    // A block at a time, each record on its own so that each loop is a
    // vector of its type.
    const uint16 lumaRef = state.lumaRef[x], redRef = state.redRef[x];
    const uint8 direction = state.direction[x], joined = state.joined[x];
    for (; end + kBlock <= width; end += kBlock) {
        uint32 differ = 0;
#if defined(__SSE2__)
        if constexpr (kWholeWords<kBytes, kRed, kGreen, kBlue>) {
            if (!BlockAlike(row + end * 4, state, end, colour, shown, lumaRef, redRef, direction, joined))
                break;
            // Goes on to the loop's own step of a block; the scalar comparisons below are for
            // layouts that are not whole words.
            continue;
        }
#endif
        for (int32 k = 0; k < kBlock; k++)
            differ |= ColourAt<kBytes, kRed, kGreen, kBlue>(row + (end + k) * kBytes) ^ colour;
        uint16 refs = 0;
        uint8 bits = 0;
        for (int32 k = 0; k < kBlock; k++)
            differ |= state.shown[end + k] ^ shown;
        for (int32 k = 0; k < kBlock; k++)
            refs |= uint16((state.lumaRef[end + k] ^ lumaRef) | (state.redRef[end + k] ^ redRef));
        for (int32 k = 0; k < kBlock; k++)
            bits |= uint8((state.direction[end + k] ^ direction) | (state.joined[end + k] ^ joined));
        if ((differ | refs | bits) != 0)
            break;
    }
    // Finishes pixel by pixel, both in a block that was not wholly alike and in the fewer than 16
    // pixels at the end of the row.
    while (end < width && differs(end) == 0)
        end++;
    return end;
}

// Calls `run(x, length, colour)` for each run of changed pixels of a row.
template <int kBytes, int kRed, int kGreen, int kBlue, typename Found>
inline void ForEachRun(const uint8* row, const RowState& state, int32 width, Found&& run) {
    // The search resumes at `end` itself, not after it: a run can stop because the state differs
    // there, and that pixel may be a changed one that starts the next run.
    for (int32 x = NextChanged<kBytes, kRed, kGreen, kBlue>(row, state.shown, 0, width); x < width;) {
        int32 end = RunEnd<kBytes, kRed, kGreen, kBlue>(row, state, x, width);
        run(x, end - x, ColourAt<kBytes, kRed, kGreen, kBlue>(row + x * kBytes));
        x = NextChanged<kBytes, kRed, kGreen, kBlue>(row, state.shown, end, width);
    }
}

// Writes `colour` over `count` pixels from `p`, leaving any X byte, or
// with `opaque` making it 0xFF.
template <int kBytes, int kRed, int kGreen, int kBlue>
inline void Paint(uint8* p, uint32 count, uint32 colour, bool opaque) {
    // The memcpy calls allow rows that are not aligned to 4 bytes.
    if constexpr (kWholeWords<kBytes, kRed, kGreen, kBlue>) {
        if (opaque) {
            const uint32 word = 0xFF000000u | colour;
            for (uint32 k = 0; k < count; k++, p += 4)
                std::memcpy(p, &word, 4);
            return;
        }
        for (uint32 k = 0; k < count; k++, p += 4) {
            uint32 word;
            std::memcpy(&word, p, 4);
            // `colour` has a zero top byte, so OR-ing it in leaves the picture's own X byte as it
            // was.
            word = (word & ~kColourBits) | colour;
            std::memcpy(p, &word, 4);
        }
    } else {
        // `opaque` has no effect here, as just the three colour bytes are written.
        for (uint32 k = 0; k < count; k++, p += kBytes) {
            p[kRed] = uint8(colour >> 16);
            p[kGreen] = uint8(colour >> 8);
            p[kBlue] = uint8(colour);
        }
    }
}

} // namespace

FlashGuard::FlashGuard() : fWideLanes(HasWideLanes()) {}

// A request for wide lanes is granted only if HasWideLanes agrees, so passing true on a processor
// without them leaves the other path in use.
void FlashGuard::UseWideLanes(bool use) {
    fWideLanes = use && HasWideLanes();
}

MeasureTable FlashGuard::Measures() {
    // The slots are allocated once and never resized afterwards, so the pointer handed to the
    // table stays good. Reset leaves them alone, because a colour's measures do not depend on the
    // history.
    if (fMeasureSlots.empty())
        fMeasureSlots.assign(2 * MeasureTable::kSlots, 0);
    return MeasureTable(fMeasureSlots.data());
}

// An empty fShown is the sign PassAs takes for "no history", so clearing it makes the next picture
// a first one. The trackers go too, or old transition times would count against the new history.
void FlashGuard::Reset() {
    fWidth = fHeight = 0;
    fShown.clear();
    fLumaRef.clear();
    fRedRef.clear();
    fDirection.clear();
    fJoined.clear();
    fRuns.clear();
    for (Tracker& tracker : fTrackers)
        tracker = Tracker();
}

bool FlashGuard::Pass(uint8* pixels, int32 width, int32 height, int32 stride, double seconds, Layout layout) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // The records are indexed by row times width, so those kept for another size would belong to
    // the wrong pixels.
    if (width != fWidth || height != fHeight) {
        Reset();
        fWidth = width;
        fHeight = height;
    }
    // The picture is both input and output here. PassAs reads it through its argument, and Apply
    // writes damped colours back through fOut.
    fOut = Output{pixels, stride, false, Area{}};
    // Little-endian words: blue first.
    if (layout == Layout::kXrgb32)
        return PassAs<4, 2, 1, 0>(pixels, stride, seconds);
    return PassAs<3, 0, 1, 2>(pixels, stride, seconds);
}

bool FlashGuard::PassTo(const uint8* pixels, int32 stride, uint8* shown, int32 shownStride, int32 width,
                        int32 height, double seconds, Area* written) {
    // Cleared before the argument checks, so a caller that gets an early false still reads an
    // empty box.
    if (written != nullptr)
        *written = Area{};
    if (pixels == nullptr || shown == nullptr || width <= 0 || height <= 0)
        return false;
    if (width != fWidth || height != fHeight) {
        Reset();
        fWidth = width;
        fHeight = height;
    }
    // With a separate output, a pixel not written keeps what the last call left in `shown`; that
    // is why the buffer must be the same one, or a copy of it, from call to call.
    fOut = Output{shown, shownStride, true, Area{}};
    const bool damped = PassAs<4, 2, 1, 0>(pixels, stride, seconds);
    if (written != nullptr)
        *written = fOut.written;
    return damped;
}

// Grows the box to take in `length` pixels of row `y`. From empty, (5, 2, 3) gives columns 5-7 of
// row 2; (1, 4, 2) then widens it to columns 1-7 and rows 2-4.
void FlashGuard::Output::Wrote(int32 x, int32 y, int32 length) {
    if (written.left > written.right) {
        written = Area{x, y, x + length - 1, y};
        return;
    }
    written.left = std::min(written.left, x);
    written.right = std::max(written.right, x + length - 1);
    written.top = std::min(written.top, y);
    written.bottom = std::max(written.bottom, y);
}

// Makes the first picture the baseline: each pixel's references are its own measures, with no
// direction and no joined marks. No transition is counted, since there is nothing to compare with.
template <int kBytes, int kRed, int kGreen, int kBlue>
void FlashGuard::Start(const uint8* pixels, int32 stride) {
    size_t count = size_t(fWidth) * size_t(fHeight);
    fShown.resize(count);
    fLumaRef.resize(count);
    fRedRef.resize(count);
    fDirection.assign(count, 0);
    fJoined.assign(count, 0);
    MeasureCache cache;
    for (int32 y = 0; y < fHeight; y++) {
        // Widened to 64 bits before multiplying, so that a large picture's byte offset does not
        // overflow int32.
        const uint8* row = pixels + int64(y) * stride;
        for (int32 x = 0; x < fWidth; x++) {
            size_t i = size_t(y) * size_t(fWidth) + size_t(x);
            uint32 colour = ColourAt<kBytes, kRed, kGreen, kBlue>(row + x * kBytes);
            const Measured& m = cache.Of(colour);
            fShown[i] = colour;
            fLumaRef[i] = uint16(m.luma);
            fRedRef[i] = uint16(m.red);
            fDirection[i] = m.saturated ? kRedSaturated : 0;
        }
        // `shown` holds nothing of this history yet, so the whole picture is copied, with the X
        // byte set to 0xFF.
        if (fOut.separate) {
            auto* out = fOut.pixels + int64(y) * fOut.stride;
            for (int32 x = 0; x < fWidth; x++) {
                const uint32 word = 0xFF000000u | fShown[size_t(y) * size_t(fWidth) + size_t(x)];
                std::memcpy(out + 4 * x, &word, 4);
            }
            fOut.Wrote(0, y, fWidth);
        }
    }
}

// The one-sweep path for when any transition is allowed: CommitRow gets each row with its records
// and adds to the counts in `outcome`. In place there is no output row, since the picture already
// holds the colours to show.
template <int kBytes, int kRed, int kGreen, int kBlue>
FlashGuard::Outcome FlashGuard::Commit(const uint8* pixels, int32 stride) {
    Outcome outcome;
    MeasureTable table = Measures();
    constexpr RowLayout layout = kBytes == 4 ? RowLayout::kXrgb32 : RowLayout::kRgb24;
    for (int32 y = 0; y < fHeight; y++) {
        const size_t first = size_t(y) * size_t(fWidth);
        const RowRecord row{&fShown[first], &fLumaRef[first], &fRedRef[first], &fDirection[first],
                            &fJoined[first]};
        uint8* out = fOut.separate ? fOut.pixels + int64(y) * fOut.stride : nullptr;
        const RowSpan span = CommitRow(pixels + int64(y) * stride, layout, row, fWidth, out, table,
                                       outcome.rising, outcome.falling, fWideLanes);
        // A row without written pixels comes back with left beyond right and must not widen the
        // box.
        if (out != nullptr && span.left <= span.right)
            fOut.Wrote(span.left, y, span.right - span.left + 1);
    }
    return outcome;
}

// Reads the records as the last picture left them, so it has to run before Apply changes them.
// Rows are scanned one by one, hence a run never crosses a row's end, though its index counts
// through the whole picture.
template <int kBytes, int kRed, int kGreen, int kBlue>
void FlashGuard::FindRuns(const uint8* pixels, int32 stride) {
    fRuns.clear();
    for (int32 y = 0; y < fHeight; y++) {
        const size_t first = size_t(y) * size_t(fWidth);
        const RowState row{&fShown[first], &fLumaRef[first], &fRedRef[first], &fDirection[first],
                           &fJoined[first]};
        ForEachRun<kBytes, kRed, kGreen, kBlue>(
            pixels + int64(y) * stride, row, fWidth, [&](int32 x, int32 length, uint32 colour) {
                fRuns.push_back(Run{uint32(first + size_t(x)), uint32(length), colour});
            });
    }
}

// One pixel is judged for the whole run and counted `length` times, which holds because the run's
// pixels share shown colour and state. The runs describe the records before this call, so each
// FindRuns serves a single Apply.
template <int kBytes, int kRed, int kGreen, int kBlue> FlashGuard::Outcome FlashGuard::Apply(int32 blend) {
    Outcome outcome;
    MeasureCache cache;
    for (const Run& run : fRuns) {
        const size_t i = run.index, end = i + run.length;
        const uint32 colour = BlendColour(fShown[i], run.colour, blend);
        PixelState state{fLumaRef[i], fRedRef[i], fDirection[i], fJoined[i]};
        Add(Judge(cache.Of(colour), state), run.length, outcome.rising, outcome.falling);
        std::fill(fLumaRef.begin() + i, fLumaRef.begin() + end, state.lumaRef);
        std::fill(fRedRef.begin() + i, fRedRef.begin() + end, state.redRef);
        std::fill(fDirection.begin() + i, fDirection.begin() + end, state.direction);
        std::fill(fJoined.begin() + i, fJoined.begin() + end, state.joined);
        // The blended colour is stored, not the one asked for. If the same picture comes again,
        // its pixels still differ from what was shown and can move on toward it.
        std::fill(fShown.begin() + i, fShown.begin() + end, colour);
        // An undamped picture shown in place already contains these colours.
        if (blend == 256 && !fOut.separate)
            continue;
        // Turns the index back into a position: with a width of 640, index 1930 is row 3, column
        // 10.
        const uint32 x = run.index % uint32(fWidth), y = run.index / uint32(fWidth);
        fOut.Wrote(int32(x), int32(y), int32(run.length));
        Paint<kBytes, kRed, kGreen, kBlue>(fOut.pixels + int64(y) * fOut.stride + int64(x) * kBytes,
                                           run.length, colour, fOut.separate);
    }
    return outcome;
}

// Judges copies of each run's state and writes nothing back, so it can be asked about one blend
// after another over the same runs.
template <int kBytes, int kRed, int kGreen, int kBlue> bool FlashGuard::WouldTransit(int32 blend, int kinds) {
    // The counts only grow along the runs: the answer is known once they
    // make a transition, or once even every pixel left could not.
    constexpr size_t kLook = 4096;
    const int64 pixels = int64(fWidth) * fHeight;
    Outcome outcome;
    MeasureCache cache;
    for (size_t r = 0; r < fRuns.size(); r++) {
        const Run& run = fRuns[r];
        const size_t i = run.index;
        PixelState state{fLumaRef[i], fRedRef[i], fDirection[i], fJoined[i]};
        Add(Judge(cache.Of(BlendColour(fShown[i], run.colour, blend)), state), run.length, outcome.rising,
            outcome.falling);
        if ((r + 1) % kLook != 0)
            continue;
        if (Transits(outcome, kinds))
            return true;
        // Runs are in picture order, so later ones can touch no more pixels than lie after this
        // one. In a picture of 1,000,000 with nothing gathered before, 120,000 risen and 100,000
        // left make at most 220,000, short of the quarter, so rising is ruled out.
        const int64 left = pixels - int64(run.index) - int64(run.length);
        Outcome most = outcome;
        for (int k = 0; k < 2; k++) {
            most.rising[k] += left;
            most.falling[k] += left;
        }
        if (!Transits(most, kinds))
            return false;
    }
    // Covers the runs since the last check, and the case of no runs at all.
    return Transits(outcome, kinds);
}

// Drops the times that have left the window as it goes, which relies on `seconds` not running
// backwards. The 1e-6 absorbs rounding: at 1.0, a transition at 0.0 is kept. Bit 0 of the answer
// stands for general, bit 1 for red.
int FlashGuard::Full(double seconds) {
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

namespace {

// The direction (+1, -1) of the picture's transition `outcome` would make on
// top of what the tracker has gathered, or 0.
int Transition(int8 direction, int64 rising, int64 falling, int64 pixels) {
    // Strictly more than a quarter, in whole numbers: of 100 pixels, 25 make no transition and 26
    // do. A direction cannot follow itself, so the picture's transitions alternate.
    bool up = direction != 1 && rising * 4 > pixels;
    bool down = direction != -1 && falling * 4 > pixels;
    // Possible only before the first transition, when neither direction is barred; the larger
    // count wins and a tie goes to rising.
    if (up && down)
        return rising >= falling ? 1 : -1;
    return up ? 1 : down ? -1 : 0;
}

} // namespace

// Does the same sums as Record without storing them. The two must stay in step, or a blend
// accepted here could still be recorded as a transition.
bool FlashGuard::Transits(const Outcome& outcome, int kinds) const {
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

void FlashGuard::Record(const Outcome& outcome, double seconds) {
    int64 pixels = int64(fWidth) * fHeight;
    for (int k = 0; k < 2; k++) {
        Tracker& t = fTrackers[k];
        // Pixels moving the same way as the last transition are not gathered, so the count toward
        // the next one starts from nothing when the direction turns.
        t.rising = t.direction == 1 ? 0 : t.rising + outcome.rising[k];
        t.falling = t.direction == -1 ? 0 : t.falling + outcome.falling[k];
        int direction = Transition(t.direction, t.rising, t.falling, pixels);
        if (direction == 0)
            continue;
        t.direction = int8(direction);
        t.rising = t.falling = 0;
        t.at.push_back(seconds);
        // Clears the rising and falling marks of this kind alone, so its pixels can be counted
        // anew toward the next transition. For red the marks 1 and 2 shift to 4 and 8, and the
        // mask kept is 0xF3.
        uint8 keep = uint8(~((kJoinedRising | kJoinedFalling) << (2 * k)));
        for (uint8& joined : fJoined)
            joined &= keep;
    }
}

template <int kBytes, int kRed, int kGreen, int kBlue>
bool FlashGuard::PassAs(const uint8* pixels, int32 stride, double seconds) {
    if (fShown.empty()) {
        Start<kBytes, kRed, kGreen, kBlue>(pixels, stride);
        return false;
    }
    int full = Full(seconds);
    // With room left for both kinds, whatever this picture does is allowed, so it is committed
    // without a trial.
    if (full == 0) {
        Record(Commit<kBytes, kRed, kGreen, kBlue>(pixels, stride), seconds);
        return false;
    }
    // Only the changed pixels can move; every candidate below is judged on
    // their runs alone.
    FindRuns<kBytes, kRed, kGreen, kBlue>(pixels, stride);
    // Only kinds at their limit are asked about; the picture may still make a transition of the
    // other kind and pass undamped.
    if (!WouldTransit<kBytes, kRed, kGreen, kBlue>(256, full)) {
        Record(Apply<kBytes, kRed, kGreen, kBlue>(256), seconds);
        return false;
    }
    // The furthest blend toward the new picture that makes no transition of
    // a kind that has had its share; none at all (the last picture) is safe,
    // since a pixel shown again does not move.
    int32 safe = 0, unsafe = 256;
    // 256 has just been found to make a transition, so the gap halves from 256 to 1 in eight
    // rounds. The lower bound moves only to blends that were themselves judged, so the result
    // holds even if the answers do not change just once along the range.
    while (unsafe - safe > 1) {
        int32 mid = (safe + unsafe) / 2;
        if (WouldTransit<kBytes, kRed, kGreen, kBlue>(mid, full))
            unsafe = mid;
        else
            safe = mid;
    }
    // Needed even when the blend is 0: in place, the changed pixels hold the new colours and must
    // be painted over with the ones shown before.
    Record(Apply<kBytes, kRed, kGreen, kBlue>(safe), seconds);
    return true;
}
