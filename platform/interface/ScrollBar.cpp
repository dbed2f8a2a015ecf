/*
 * Turns a value in a range into a thumb position and back, and scrolls a target view to that
 * value. Arrow clicks, track clicks and thumb drags end in SetValue, which rounds, clamps, scrolls
 * the target and calls the ValueChanged hook. Drawing and hit testing share ThumbFrame, so a press
 * lands on what is shown. A drag runs from MouseDown to MouseUp, and MouseMoved reverses
 * ThumbFrame's arithmetic in between.
 */
#include "platform/interface/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/ControlLook.h"

namespace {

constexpr float kMinThumb = 10;

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? (B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM)
                                    : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fMin(min), fMax(std::max(min, max)), fOrientation(direction) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BScrollBar::~BScrollBar() = default;

void BScrollBar::SetValue(float value) {
    // Rounding comes before clamping, so the result stays in range even when a limit is
    // fractional.
    value = std::clamp(std::round(value), fMin, fMax);
    if (value == fValue)
        return;
    // Stored before the target scrolls, so a nested SetValue with the same value ends at the check
    // above.
    fValue = value;
    if (fTarget != nullptr) {
        BRect bounds = fTarget->Bounds();
        if (fOrientation == B_VERTICAL)
            fTarget->ScrollTo(BPoint(bounds.left, value));
        else
            fTarget->ScrollTo(BPoint(value, bounds.top));
    }
    Invalidate();
    ValueChanged(value);
}

void BScrollBar::SetRange(float min, float max) {
    fMin = min;
    fMax = std::max(min, max);
    // With value 80, a new range of 0 to 50 calls SetValue(50), which scrolls the target too; a
    // value still in range causes only a redraw.
    float clamped = std::clamp(fValue, fMin, fMax);
    if (clamped != fValue)
        SetValue(clamped);
    Invalidate();
}

void BScrollBar::GetRange(float* min, float* max) const {
    if (min != nullptr)
        *min = fMin;
    if (max != nullptr)
        *max = fMax;
}

void BScrollBar::SetProportion(float proportion) {
    fProportion = std::clamp(proportion, 0.0f, 1.0f);
    Invalidate();
}

void BScrollBar::SetSteps(float small, float large) {
    fSmallStep = std::max(1.0f, small);
    fLargeStep = std::max(1.0f, large);
}

void BScrollBar::GetSteps(float* small, float* large) const {
    if (small != nullptr)
        *small = fSmallStep;
    if (large != nullptr)
        *large = fLargeStep;
}

void BScrollBar::ValueChanged(float) {}

float BScrollBar::Along(BPoint point) const {
    return fOrientation == B_VERTICAL ? point.y : point.x;
}

float BScrollBar::Length() const {
    BRect bounds = Bounds();
    // A BRect includes both edges, so its height is one less than the pixels it covers.
    return (fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width()) + 1;
}

float BScrollBar::ArrowSize() const {
    BRect bounds = Bounds();
    float across = (fOrientation == B_VERTICAL ? bounds.Width() : bounds.Height()) + 1;
    // Arrows are square until the bar gets short, then take a third each so that a track remains:
    // 14 across and 30 long gives 10.
    return std::min(across, std::floor(Length() / 3));
}

BRect BScrollBar::ThumbFrame() const {
    float track = Length() - 2 * ArrowSize();
    // The invalid rect tells Draw and MouseDown that there is no thumb; it also keeps the division
    // below from meeting an empty range.
    if (track <= 0 || fMax <= fMin)
        return BRect();
    // On a track of 100, a share of 0.25 gives 25 and 0.05 is raised to 10. On a track of 6 the
    // minimum drops to 6, as clamp needs its low bound no higher than its high one.
    float thumb = std::clamp(std::round(track * fProportion), std::min(kMinThumb, track), track);
    // The value is spread over the room the thumb leaves free: track 100, thumb 25, range 0 to 200
    // and value 50 give round(75 * 50 / 200) = 19 past the arrow.
    float start = ArrowSize() + std::round((track - thumb) * (fValue - fMin) / (fMax - fMin));
    BRect bounds = Bounds();
    if (fOrientation == B_VERTICAL)
        return BRect(bounds.left, bounds.top + start, bounds.right, bounds.top + start + thumb - 1);
    return BRect(bounds.left + start, bounds.top, bounds.left + start + thumb - 1, bounds.bottom);
}

void BScrollBar::DrawArrow(BRect frame, bool towardsStart) {
    rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
    draw_bevel(this, frame, base, false);
    if (fMax <= fMin)
        return;
    // A small triangle of lines, pointing along the bar.
    SetHighColor(tint_color(base, B_DARKEN_MAX_TINT));
    float cx = std::floor((frame.left + frame.right) / 2);
    float cy = std::floor((frame.top + frame.bottom) / 2);
    for (int32 i = 0; i < 4; i++) {
        float offset = towardsStart ? i - 1.5f : 1.5f - i;
        if (fOrientation == B_VERTICAL)
            StrokeLine(BPoint(cx - i, cy + std::round(offset)), BPoint(cx + i, cy + std::round(offset)));
        else
            StrokeLine(BPoint(cx + std::round(offset), cy - i), BPoint(cx + std::round(offset), cy + i));
    }
}

void BScrollBar::Draw(BRect) {
    BRect bounds = Bounds();
    rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
    SetHighColor(tint_color(base, B_DARKEN_1_TINT));
    FillRect(bounds);
    float arrow = ArrowSize();
    if (fOrientation == B_VERTICAL) {
        DrawArrow(BRect(bounds.left, bounds.top, bounds.right, bounds.top + arrow - 1), true);
        DrawArrow(BRect(bounds.left, bounds.bottom - arrow + 1, bounds.right, bounds.bottom), false);
    } else {
        DrawArrow(BRect(bounds.left, bounds.top, bounds.left + arrow - 1, bounds.bottom), true);
        DrawArrow(BRect(bounds.right - arrow + 1, bounds.top, bounds.right, bounds.bottom), false);
    }
    BRect thumb = ThumbFrame();
    if (thumb.IsValid())
        draw_bevel(this, thumb, base, false);
}

void BScrollBar::MouseDown(BPoint where) {
    float along = Along(where);
    float arrow = ArrowSize();
    if (along < arrow) {
        SetValue(fValue - fSmallStep);
        return;
    }
    if (along > Length() - arrow) {
        SetValue(fValue + fSmallStep);
        return;
    }
    BRect thumb = ThumbFrame();
    if (!thumb.IsValid())
        return;
    float thumbStart = fOrientation == B_VERTICAL ? thumb.top : thumb.left;
    float thumbEnd = fOrientation == B_VERTICAL ? thumb.bottom : thumb.right;
    if (along < thumbStart) {
        SetValue(fValue - fLargeStep);
    } else if (along > thumbEnd) {
        SetValue(fValue + fLargeStep);
    } else {
        fDraggingThumb = true;
        // Remembers where in the thumb the press fell, so the thumb does not jump to the pointer
        // on the first move.
        fGrabOffset = along - thumbStart;
        // Keeps pointer events coming during the drag even when the pointer leaves the bar.
        SetMouseEventMask(B_POINTER_EVENTS);
    }
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*) {
    if (!fDraggingThumb)
        return;
    BRect thumb = ThumbFrame();
    float thumbLength = (fOrientation == B_VERTICAL ? thumb.Height() : thumb.Width()) + 1;
    float track = Length() - 2 * ArrowSize() - thumbLength;
    // A thumb that fills the track has nowhere to go, and the division below would be by zero.
    if (track <= 0)
        return;
    // With arrow 14, grab offset 5 and the pointer at 57, start is 38; of 75 free pixels over 0 to
    // 200 that is 101.3, which SetValue rounds to 101. Positions beyond the track are clamped
    // there.
    float start = Along(where) - fGrabOffset - ArrowSize();
    SetValue(fMin + (fMax - fMin) * start / track);
}

void BScrollBar::MouseUp(BPoint) {
    fDraggingThumb = false;
}
