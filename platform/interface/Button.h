// A push button: a bevelled face with a centred label. A click (press and
// release inside it) invokes its message; so do Enter and space while it has
// the focus.
#pragma once

#include "platform/interface/Control.h"

// [locked] As every control.
class BButton : public BControl {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    // Value() is B_CONTROL_ON while the button is held down.
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    // Wide enough for the label, one line of the font high (plus the bevel).
    void GetPreferredSize(float* width, float* height) override;
};
