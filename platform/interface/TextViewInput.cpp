// BTextView's answers to the keyboard and the mouse.
#include <algorithm>

#include "platform/interface/KeyboardNavigation.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"

// Turns keys and mouse events into changes of fAnchor and fCaret, the two offsets whose span is
// the selection. KeyDown sorts a key into focus change, select-all, editing key or text; edits end
// in ReplaceSelection and plain moves in MoveCaret. The mouse hooks use MoveCaret too, with
// fTracking marking a drag between press and release. fGoalX is the column that vertical moves aim
// for, and -1 means none is remembered.
void BTextView::ReplaceSelection(const char* bytes, int32 length) {
    int32 start, finish;
    GetSelection(&start, &finish);
    if (finish > start)
        DeleteText(start, finish);
    if (length > 0)
        InsertText(bytes, length, start);
    // Selection 3 to 7 replaced by 2 bytes leaves both offsets at 5, so nothing stays selected.
    fAnchor = fCaret = start + length;
    fGoalX = -1;
    Relayout();
    ScrollToCaret();
    Invalidate();
}

// Leaves fGoalX alone, so that repeated vertical moves can keep it; callers reset it themselves.
void BTextView::MoveCaret(int32 offset, bool extend) {
    fCaret = Clamp(offset);
    if (!extend || !fSelectable)
        fAnchor = fCaret;
    ScrollToCaret();
    Invalidate();
}

int32 BTextView::VerticalTarget(int32 lines) const {
    int32 line = LineAt(fCaret) + lines;
    if (line < 0)
        return 0;
    if (line >= CountLines())
        return TextLength();
    BFont font;
    GetFont(&font);
    return offset_for_x(fText, fLines[line], fGoalX, font.Spec());
}

bool BTextView::HandleEditingKey(uint8 key, uint32 modifiers) {
    bool shift = (modifiers & B_SHIFT_KEY) != 0;
    bool command = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
    int32 start, finish;
    GetSelection(&start, &finish);
    bool keepGoal = false;
    switch (key) {
    case B_LEFT_ARROW:
        // Without Shift a selection collapses to its edge instead of stepping: with 3 to 7
        // selected, Left goes to 3 and Right to 7.
        MoveCaret(!shift && start != finish ? start : utf8_previous(fText, fCaret), shift);
        break;
    case B_RIGHT_ARROW:
        MoveCaret(!shift && start != finish ? finish : utf8_next(fText, fCaret), shift);
        break;
    case B_UP_ARROW:
    case B_DOWN_ARROW:
        // Set only by the first of a run of vertical moves, so crossing a short line does not lose
        // the column.
        if (fGoalX < 0)
            fGoalX = PointAt(fCaret).x - fTextRect.left + fScroll.x;
        MoveCaret(VerticalTarget(key == B_UP_ARROW ? -1 : 1), shift);
        keepGoal = true;
        break;
    case B_HOME:
        MoveCaret(command ? 0 : fLines[LineAt(fCaret)].start, shift);
        break;
    case B_END:
        MoveCaret(command ? TextLength() : fLines[LineAt(fCaret)].end, shift);
        break;
    case B_BACKSPACE:
        // False lets KeyDown pass the key on to BView.
        if (!fEditable)
            return false;
        // With nothing selected, the anchor steps over one character, which ReplaceSelection then
        // deletes as the selection.
        if (start == finish)
            fAnchor = utf8_previous(fText, fCaret);
        ReplaceSelection("", 0);
        break;
    case B_DELETE:
        if (!fEditable)
            return false;
        if (start == finish)
            fAnchor = utf8_next(fText, fCaret);
        ReplaceSelection("", 0);
        break;
    default:
        return false;
    }
    if (!keepGoal)
        fGoalX = -1;
    return true;
}

void BTextView::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes <= 0)
        return;
    uint8 key = static_cast<uint8>(bytes[0]);
    uint32 modifiers = current_modifiers(this);
    bool command = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
    if (key == B_TAB) {
        if (!navigate_focus(this))
            BView::KeyDown(bytes, numBytes);
        return;
    }
    if (command && numBytes == 1 && (key == 'a' || key == 'A')) {
        if (fSelectable)
            SelectAll();
        return;
    }
    if (numBytes == 1 && HandleEditingKey(key, modifiers))
        return;
    // The byte is compared unsigned, so the lead byte of a multi-byte character, such as 0xC3,
    // counts as printable.
    bool printable = key >= 0x20 && key != B_DELETE;
    if (fEditable && !command && (printable || key == B_ENTER)) {
        ReplaceSelection(bytes, numBytes);
        return;
    }
    // While one is typing, no key goes on to the application's keys.
    if (!fEditable)
        BView::KeyDown(bytes, numBytes);
}

void BTextView::MouseDown(BPoint where) {
    if (!fEditable && !fSelectable)
        return;
    if (!IsFocus())
        MakeFocus(true);
    bool extend = (current_modifiers(this) & B_SHIFT_KEY) != 0;
    MoveCaret(OffsetAt(where), extend);
    fGoalX = -1;
    fTracking = true;
    // Keeps moves and the release coming here when the pointer leaves the view during a drag.
    SetMouseEventMask(B_POINTER_EVENTS);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*) {
    if (fTracking && fSelectable)
        MoveCaret(OffsetAt(where), true);
}

void BTextView::MouseUp(BPoint where) {
    if (!fTracking)
        return;
    fTracking = false;
    if (fSelectable)
        MoveCaret(OffsetAt(where), true);
}

void BTextView::MakeFocus(bool focus) {
    BView::MakeFocus(focus);
    Invalidate();
}

void BTextView::WindowActivated(bool active) {
    BView::WindowActivated(active);
    if (IsFocus())
        Invalidate();
}
