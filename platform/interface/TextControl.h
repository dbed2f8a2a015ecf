// A label and a one-line editable text field beside it. Enter in the field
// invokes the control's message; so does leaving the field after changing it.
#pragma once

#include <memory>

#include "platform/interface/Control.h"
#include "platform/interface/TextView.h"

class TextControlField;

// [locked] As every control. The field is a BTextView child of the control
// (TextView()), which the control owns; it edits as BTextView does, except
// that Enter invokes instead of breaking the line.
class BTextControl : public BControl {
public:
    // `message` may be null (the control then reports nothing). `text` is the
    // field's first text (null: empty).
    BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void SetText(const char* text);
    const char* Text() const;
    BTextView* TextView() const;

    // The x where the field starts; the label lies left of it. By default just
    // wide enough for the label.
    void SetDivider(float x);
    float Divider() const { return fDivider; }

    void SetLabel(const char* label) override;
    void SetEnabled(bool enabled) override;
    // Focusing the control focuses the field and selects its text.
    void MakeFocus(bool focus = true) override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void FrameResized(float width, float height) override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;

private:
    friend class TextControlField;
    void LayoutField();
    void FieldFocusChanged(bool focused);
    void FieldEntered();

    TextControlField* fField;
    float fDivider;
    bool fChangedSinceFocus = false;
};
