/*
 * Draws a label, hosts a one-line text view beside it and turns Enter and finished edits into the
 * control's message. The field calls back into its owner: text changes set a shared changed flag,
 * Enter leads to FieldEntered, and a real change of focus leads to FieldFocusChanged, which
 * invokes when focus is lost with the flag set. LayoutField derives the field's place from the
 * divider and the bounds, so it has to run after either changes.
 */
#include "platform/interface/TextControl.h"

#include <cmath>

#include "platform/interface/ControlLook.h"

namespace {

constexpr float kFrameInset = 2; // the sunken frame around the field
constexpr float kLabelGap = 6;   // between the label and the field
constexpr float kTextMargin = 2; // inside the field, left and right

} // namespace

// The field: a text view that reports Enter and focus changes to its control.
class TextControlField : public BTextView {
public:
    TextControlField(BTextControl* owner, BRect frame)
        : BTextView(frame, "_input_", BRect(0, 0, frame.Width(), frame.Height()), B_FOLLOW_NONE, B_WILL_DRAW),
          fOwner(owner) {
        SetWordWrap(false);
        SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
    }

    void KeyDown(const char* bytes, int32 numBytes) override {
        if (numBytes == 1 && bytes[0] == B_ENTER) {
            fOwner->FieldEntered();
            return;
        }
        BTextView::KeyDown(bytes, numBytes);
    }

    // The window calls MakeFocus(false) after the focus moved on, so the
    // change is told apart from the state remembered here.
    void MakeFocus(bool focus) override {
        // The base class goes first so that IsFocus() below already gives the new state.
        BTextView::MakeFocus(focus);
        if (IsFocus() != fFocused) {
            fFocused = IsFocus();
            fOwner->FieldFocusChanged(fFocused);
        }
    }

    // The focus outline belongs to the control's drawing and depends on the window being active,
    // so the control must repaint as well as the field.
    void WindowActivated(bool active) override {
        BTextView::WindowActivated(active);
        fOwner->Invalidate();
    }

protected:
    // Runs for edits made by code as well as by keys, which is why the control's SetText clears
    // the flag afterwards.
    void InsertText(const char* text, int32 length, int32 offset) override {
        BTextView::InsertText(text, length, offset);
        fOwner->fChangedSinceFocus = true;
    }
    void DeleteText(int32 start, int32 finish) override {
        BTextView::DeleteText(start, finish);
        fOwner->fChangedSinceFocus = true;
    }

private:
    BTextControl* fOwner;
    bool fFocused = false;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
                           BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {
    // Rounded up to a whole pixel: a label 40.3 wide plus the gap of 6 gives 47. Without a label
    // the field starts at 0.
    fDivider = label != nullptr && *label != 0 ? std::ceil(be_plain_font->StringWidth(label) + kLabelGap) : 0;
    fField = new TextControlField(this, BRect(0, 0, 10, 10));
    AddChild(fField);
    LayoutField();
    fField->SetText(text);
    fChangedSinceFocus = false;
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* text) {
    fField->SetText(text);
    // Matters while the field has the focus: without it, leaving the field would invoke the
    // control for text set by code. An edit the user had pending is forgotten too.
    fChangedSinceFocus = false;
}

const char* BTextControl::Text() const {
    return fField->Text();
}

BTextView* BTextControl::TextView() const {
    return fField;
}

void BTextControl::SetDivider(float x) {
    fDivider = std::max(0.0f, std::floor(x));
    LayoutField();
    Invalidate();
}

// The divider stays put, so a longer label is truncated by Draw instead of pushing the field
// along.
void BTextControl::SetLabel(const char* label) {
    BControl::SetLabel(label);
    Invalidate();
}

void BTextControl::SetEnabled(bool enabled) {
    BControl::SetEnabled(enabled);
    fField->MakeEditable(enabled);
    fField->MakeSelectable(enabled);
    fField->SetViewColor(enabled ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
                                 : tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_LIGHTEN_1_TINT));
    fField->Invalidate();
}

// A disabled control refuses the focus but still passes on its removal.
void BTextControl::MakeFocus(bool focus) {
    if (focus && !IsEnabled())
        return;
    fField->MakeFocus(focus);
    if (focus)
        fField->SelectAll();
}

void BTextControl::LayoutField() {
    BRect bounds = Bounds();
    BRect inner(fDivider + kFrameInset, kFrameInset, bounds.right - kFrameInset, bounds.bottom - kFrameInset);
    if (inner.right < inner.left)
        inner.right = inner.left;
    if (inner.bottom < inner.top)
        inner.bottom = inner.top;
    fField->MoveTo(inner.LeftTop());
    fField->ResizeTo(inner.Width(), inner.Height());
    // One line, centred vertically, with a small margin at each side.
    float lineHeight = fField->LineHeight();
    // For a field with Height() 16, thus 17 rows, and a line height of 13, top is (17 - 13) / 2 =
    // 2. A line taller than the field starts at 0.
    float top = std::max(0.0f, std::floor((inner.Height() + 1 - lineHeight) / 2));
    fField->SetTextRect(
        BRect(kTextMargin, top, std::max(kTextMargin, inner.Width() - kTextMargin), top + lineHeight - 1));
}

void BTextControl::Draw(BRect) {
    BRect bounds = Bounds();
    BRect field(fDivider, 0, bounds.right, bounds.bottom);
    draw_sunken_frame(this, field, ViewColor());
    // One pixel in, the outline lies within the two-pixel frame, which the child field does not
    // cover.
    if (fField->IsFocus() && WindowIsActive())
        draw_focus_outline(this, field.InsetByCopy(1, 1));
    const char* label = Label();
    if (label != nullptr && fDivider > 0) {
        std::string text = truncate_to_width(this, label, fDivider - 2);
        SetHighColor(LabelColor());
        SetLowColor(ViewColor());
        DrawString(text.c_str(), BPoint(0, centered_baseline(this, bounds)));
    }
}

void BTextControl::MouseDown(BPoint) {
    if (IsEnabled() && !fField->IsFocus())
        fField->MakeFocus(true);
}

void BTextControl::FrameResized(float width, float height) {
    BControl::FrameResized(width, height);
    LayoutField();
    Invalidate();
}

void BTextControl::AttachedToWindow() {
    BControl::AttachedToWindow();
    LayoutField();
}

// The width does not shrink below the present one. A line height of 13 asks for 13 + 2 * 4 = 21.
void BTextControl::GetPreferredSize(float* width, float* height) {
    if (width != nullptr)
        *width = std::max(Bounds().Width(), fDivider + 60);
    if (height != nullptr)
        *height = std::ceil(fField->LineHeight() + 2 * (kFrameInset + 2));
}

void BTextControl::FieldFocusChanged(bool focused) {
    if (!focused && fChangedSinceFocus)
        Invoke();
    // Cleared on gaining the focus too, so edits made by code beforehand do not count as the
    // user's.
    fChangedSinceFocus = false;
    Invalidate();
}

void BTextControl::FieldEntered() {
    // Cleared before invoking so that leaving the field afterwards does not report the same edit
    // again.
    fChangedSinceFocus = false;
    Invoke();
}
