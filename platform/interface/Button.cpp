/*
 * Draws a push button and turns mouse and key input into Invoke calls. MouseDown starts tracking,
 * MouseMoved sets the value on or off as the pointer enters and leaves, and MouseUp ends tracking
 * and invokes only if the release is inside. Draw reads that value to show the face pressed. Enter
 * and space invoke at once, without tracking.
 */
#include "platform/interface/Button.h"

#include <cmath>

#include "platform/interface/ControlLook.h"
#include "platform/interface/KeyboardNavigation.h"

namespace {

constexpr float kLabelPadding = 6; // each side, inside the bevel

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                 uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

BButton::~BButton() = default;

void BButton::Draw(BRect) {
    BRect bounds = Bounds();
    bool pressed = Value() == B_CONTROL_ON;
    rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
    if (!IsEnabled())
        base = tint_color(base, B_LIGHTEN_1_TINT);
    draw_bevel(this, bounds, base, pressed);
    if (ShowsFocus())
        draw_focus_outline(this, bounds.InsetByCopy(2, 2));

    const char* label = Label();
    if (label == nullptr)
        return;
    // The label may use all but the bevel and two pixels on each side.
    const float room = bounds.Width() + 1 - 2 * 4;
    // The fitted size is set on the view because the measuring and drawing below use its current
    // font. The old size is put back at the end, or the next Draw would start from the reduced
    // one.
    BFont saved;
    GetFont(&saved);
    BFont fitted = font_fitting(this, label, room);
    SetFont(&fitted, B_FONT_SIZE);
    std::string text = truncate_to_width(this, label, room);
    // A button 100 pixels wide has a Width() of 99, hence the added 1; a text 60 wide then starts
    // at 20.
    float x = std::floor(bounds.left + (bounds.Width() + 1 - StringWidth(text.c_str())) / 2);
    float baseline = centered_baseline(this, bounds);
    if (pressed) {
        x += 1;
        baseline += 1;
    }
    rgb_color textColor = ui_color(B_CONTROL_TEXT_COLOR);
    if (!IsEnabled())
        textColor = tint_color(base, B_DARKEN_3_TINT);
    SetHighColor(textColor);
    SetLowColor(base);
    DrawString(text.c_str(), BPoint(x, baseline));
    SetFont(&saved, B_FONT_SIZE);
}

void BButton::MouseDown(BPoint where) {
    if (!IsEnabled())
        return;
    SetTracking(true);
    // Asks for pointer events outside the view too, so a release there still ends the tracking.
    SetMouseEventMask(B_POINTER_EVENTS);
    SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*) {
    if (IsTracking())
        SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where) {
    if (!IsTracking())
        return;
    SetTracking(false);
    SetValue(B_CONTROL_OFF);
    if (IsEnabled() && Bounds().Contains(where))
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes) {
    if (IsEnabled() && numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
        Invoke();
        return;
    }
    if (numBytes == 1 && bytes[0] == B_TAB && navigate_focus(this))
        return;
    BControl::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height) {
    font_height metrics;
    GetFontHeight(&metrics);
    // Adds 9 on each side, so a label 40 wide asks for 58.
    if (width != nullptr)
        *width = std::ceil(StringWidth(Label() != nullptr ? Label() : "") + 2 * (kLabelPadding + 3));
    if (height != nullptr)
        *height = std::ceil(metrics.ascent + metrics.descent + 2 * 5);
}
