/*
 * Keeps a control's label, value and enabled state, asks for a redraw when they change, and
 * reports to a target by posting a message. Invoke reads the value at the moment of the call, so a
 * new value has to be set before it. Focus depends on the enabled state: a disabled control gives
 * it up and refuses to take it.
 */
#include "platform/interface/Control.h"

#include "platform/interface/ControlLook.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                   uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    if (label != nullptr) {
        fLabel = label;
        fHasLabel = true;
    }
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label) {
    // An empty label still counts as one; the flag tells it from null, for which Label() returns
    // null.
    fHasLabel = label != nullptr;
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

const char* BControl::Label() const {
    return fHasLabel ? fLabel.c_str() : nullptr;
}

void BControl::SetValue(int32 value) {
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled) {
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // fEnabled is already false here, but MakeFocus refuses only requests to gain focus, so giving
    // it up still works.
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

status_t BControl::Invoke(BMessage* message) {
    if (message == nullptr)
        message = Message();
    if (message == nullptr)
        return B_BAD_VALUE;
    // The fields go on a copy, so the stored message does not gather another set with each
    // invocation.
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("be:value", fValue);
    return PostToTarget(&copy);
}

void BControl::AttachedToWindow() {
    BView::AttachedToWindow();
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(ViewColor());
    }
}

void BControl::MakeFocus(bool focus) {
    if (focus && !fEnabled)
        return;
    BView::MakeFocus(focus);
    Invalidate();
}

void BControl::WindowActivated(bool active) {
    BView::WindowActivated(active);
    if (IsFocus())
        Invalidate();
}

rgb_color BControl::LabelColor() const {
    rgb_color color = text_color_on(ViewColor());
    // Lowers the contrast from either side: white text has red 255 and is darkened, dark text is
    // lightened.
    if (!fEnabled)
        color = tint_color(color, color.red > 128 ? B_DARKEN_2_TINT : B_LIGHTEN_1_TINT);
    return color;
}

bool BControl::ShowsFocus() const {
    return IsFocus() && WindowIsActive();
}

bool BControl::WindowIsActive() const {
    return Window() != nullptr && Window()->IsActive();
}
