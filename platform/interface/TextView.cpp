/*
 * Holds a string, its laid-out lines, a selection and a scroll offset, and edits, measures and
 * draws them. Text changes pass through InsertText and DeleteText, which alter just the string;
 * their callers here then adjust anchor and caret, call Relayout and request a redraw. Layout
 * queries and drawing combine fLines with the string, so they must not run between an edit and its
 * Relayout. View coordinates and text positions differ by the text rectangle's corner and fScroll.
 */
#include "platform/interface/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/interface/ControlLook.h"
#include "platform/interface/Window.h"

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fTextRect(textRect) {
    // Leaves at least one line in fLines even for empty text, which OffsetAt and PointAt rely on
    // when they index it.
    Relayout();
}

BTextView::~BTextView() = default;

void BTextView::SetText(const char* text) {
    SetText(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length) {
    if (!fText.empty())
        DeleteText(0, TextLength());
    // The text ends at a zero byte or after length bytes, whichever comes first. Clearing and
    // filling both use the virtual hooks, so a subclass sees a replacement as a deletion followed
    // by an insertion.
    if (text != nullptr && length > 0)
        InsertText(text, static_cast<int32>(strnlen(text, length)), 0);
    fAnchor = fCaret = 0;
    fScroll = BPoint();
    Relayout();
    Invalidate();
}

void BTextView::Insert(const char* text) {
    if (text != nullptr)
        ReplaceSelection(text, static_cast<int32>(strlen(text)));
}

void BTextView::Insert(int32 offset, const char* text, int32 length) {
    if (text == nullptr || length <= 0)
        return;
    offset = Clamp(offset);
    length = static_cast<int32>(strnlen(text, length));
    InsertText(text, length, offset);
    // An end exactly at the offset moves too. Three bytes inserted at 2 shift a selection from 2
    // to 5 into 5 to 8; inserted at 5 they stretch it to 2 to 8.
    if (fAnchor >= offset)
        fAnchor += length;
    if (fCaret >= offset)
        fCaret += length;
    Relayout();
    Invalidate();
}

void BTextView::Delete() {
    ReplaceSelection("", 0);
}

void BTextView::Delete(int32 start, int32 finish) {
    start = Clamp(start);
    finish = Clamp(finish);
    if (finish <= start)
        return;
    DeleteText(start, finish);
    // Offsets behind the gap move back by its length and those inside fall to its start: after
    // deleting [3, 7), 9 becomes 5, 5 becomes 3 and 2 stays.
    auto shift = [&](int32 offset) {
        return offset >= finish ? offset - (finish - start) : std::min(offset, start);
    };
    fAnchor = shift(fAnchor);
    fCaret = shift(fCaret);
    Relayout();
    Invalidate();
}

// The offset must lie within the text, as std::string::insert throws beyond its end. The lines are
// stale until the caller runs Relayout.
void BTextView::InsertText(const char* text, int32 length, int32 offset) {
    fText.insert(static_cast<size_t>(offset), text, static_cast<size_t>(length));
}

void BTextView::DeleteText(int32 start, int32 finish) {
    fText.erase(static_cast<size_t>(start), static_cast<size_t>(finish - start));
}

int32 BTextView::Clamp(int32 offset) const {
    offset = std::clamp(offset, 0, TextLength());
    // Never inside a UTF-8 sequence: back up to the character's first byte.
    while (offset > 0 && offset < TextLength() && (static_cast<uint8>(fText[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

// The arguments may come in either order; the caret lands on the later end. Resetting fGoalX drops
// the column remembered for Up and Down.
void BTextView::Select(int32 start, int32 finish) {
    fAnchor = Clamp(std::min(start, finish));
    fCaret = Clamp(std::max(start, finish));
    fGoalX = -1;
    ScrollToCaret();
    Invalidate();
}

void BTextView::SelectAll() {
    Select(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* finish) const {
    if (start != nullptr)
        *start = std::min(fAnchor, fCaret);
    if (finish != nullptr)
        *finish = std::max(fAnchor, fCaret);
}

void BTextView::MakeEditable(bool editable) {
    fEditable = editable;
    Invalidate();
}

void BTextView::MakeSelectable(bool selectable) {
    fSelectable = selectable;
    // Draw skips the highlight when the text is not selectable, so a selection kept here would go
    // on existing unseen.
    if (!selectable)
        fAnchor = fCaret;
    Invalidate();
}

void BTextView::SetWordWrap(bool wrap) {
    fWordWrap = wrap;
    Relayout();
    Invalidate();
}

void BTextView::SetTextRect(BRect rect) {
    fTextRect = rect;
    Relayout();
    Invalidate();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color) {
    if (font != nullptr)
        SetFont(font, mode);
    // A null colour drops one set earlier, and Draw then picks a colour to suit the view colour.
    fHasColor = color != nullptr;
    if (color != nullptr)
        fTextColor = *color;
    Invalidate();
}

void BTextView::SetFont(const BFont* font, uint32 mask) {
    BView::SetFont(font, mask);
    Relayout();
    Invalidate();
}

// Must follow a change of text, font, wrapping or text rectangle width. It neither redraws nor
// adjusts the scroll offset, so callers see to those.
void BTextView::Relayout() {
    BFont font;
    GetFont(&font);
    fLines = layout_text_lines(fText, font.Spec(), fTextRect.Width(), fWordWrap);
}

std::string BTextView::LineText(int32 index) const {
    if (index < 0 || index >= CountLines())
        return std::string();
    const TextLine& line = fLines[index];
    return fText.substr(line.start, line.end - line.start);
}

int32 BTextView::LineAt(int32 offset) const {
    return line_index_for_offset(fLines, Clamp(offset));
}

// Rounded up so that lines lie whole pixels apart: 9.3 + 2.4 + 0.6 gives 13.
float BTextView::LineHeight() const {
    font_height height;
    GetFontHeight(&height);
    return std::ceil(height.ascent + height.descent + height.leading);
}

int32 BTextView::OffsetAt(BPoint point) const {
    float y = point.y - fTextRect.top + fScroll.y;
    int32 line = std::clamp<int32>(int32(std::floor(y / LineHeight())), 0, CountLines() - 1);
    if (y < 0)
        return 0;
    BFont font;
    GetFont(&font);
    return offset_for_x(fText, fLines[line], point.x - fTextRect.left + fScroll.x, font.Spec());
}

BPoint BTextView::PointAt(int32 offset, float* height) const {
    offset = Clamp(offset);
    int32 line = LineAt(offset);
    BFont font;
    GetFont(&font);
    float x = x_for_offset(fText, fLines[line], offset, font.Spec());
    if (height != nullptr)
        *height = LineHeight();
    return BPoint(fTextRect.left + x - fScroll.x, fTextRect.top + line * LineHeight() - fScroll.y);
}

void BTextView::ScrollToCaret() {
    float height = LineHeight();
    BPoint caret = PointAt(fCaret);
    // PointAt subtracts the scroll offset; adding it back gives a position that can be compared
    // with fScroll itself.
    caret += fScroll; // unscrolled position
    float visibleWidth = fTextRect.Width();
    // A BRect includes both its edges, so one from 0 to 12 covers 13 rows.
    float visibleHeight = fTextRect.Height() + 1;
    // Wrapped text is not scrolled sideways. Otherwise the view jumps a third of its width further
    // than needed, so that typing on does not scroll at every character: with a width of 90 and
    // the caret at 200, fScroll.x goes from 0 to 141 and the caret shows at 59.
    if (!fWordWrap) {
        if (caret.x - fTextRect.left < fScroll.x)
            fScroll.x = std::max(0.0f, caret.x - fTextRect.left - visibleWidth / 3);
        else if (caret.x - fTextRect.left > fScroll.x + visibleWidth - 1)
            fScroll.x = caret.x - fTextRect.left - visibleWidth + 1 + visibleWidth / 3;
    }
    float top = caret.y - fTextRect.top;
    if (top < fScroll.y)
        fScroll.y = top;
    else if (top + height > fScroll.y + visibleHeight)
        fScroll.y = std::max(0.0f, top + height - visibleHeight);
}

void BTextView::DrawSelection(int32 line, float top) {
    int32 start, finish;
    GetSelection(&start, &finish);
    const TextLine& text = fLines[line];
    // A selection starting right at the line's end still counts, because it covers the break. In
    // "ab\ncd", selecting [2, 4) marks the space after "ab" and then the "c".
    if (finish <= text.start || start > text.end || start == finish)
        return;
    BFont font;
    GetFont(&font);
    float left = x_for_offset(fText, text, std::max(start, text.start), font.Spec());
    float right = x_for_offset(fText, text, std::min(finish, text.end), font.Spec());
    // A selection that runs on past the line's end covers the break too.
    if (finish > text.end)
        right = std::max(right, fTextRect.Width() + fScroll.x);
    BRect band(fTextRect.left + left - fScroll.x, top, fTextRect.left + right - fScroll.x - 1,
               top + LineHeight() - 1);
    rgb_color highlight =
        IsFocus() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : tint_color(ViewColor(), B_DARKEN_2_TINT);
    SetHighColor(highlight);
    FillRect(band);
}

void BTextView::Draw(BRect updateRect) {
    font_height metrics;
    GetFontHeight(&metrics);
    float height = LineHeight();
    rgb_color textColor = fHasColor ? fTextColor : text_color_on(ViewColor());
    SetLowColor(ViewColor());
    for (int32 line = 0; line < CountLines(); line++) {
        float top = fTextRect.top + line * height - fScroll.y;
        // Lines outside the update rectangle are skipped before their text is copied or measured.
        if (top > updateRect.bottom || top + height < updateRect.top)
            continue;
        if (fSelectable)
            DrawSelection(line, top);
        // Set for each line again because DrawSelection leaves the highlight as the high colour.
        // The band is filled first so that the text lies on top.
        SetHighColor(textColor);
        std::string text = LineText(line);
        DrawString(text.c_str(), BPoint(fTextRect.left - fScroll.x, top + std::round(metrics.ascent)));
    }
    bool active = Window() != nullptr && Window()->IsActive();
    // The caret stands for an empty selection, so it gives way to the highlight as soon as anchor
    // and caret differ.
    if (fEditable && IsFocus() && active && fAnchor == fCaret) {
        BPoint caret = PointAt(fCaret);
        SetHighColor(textColor);
        StrokeLine(caret, BPoint(caret.x, caret.y + height - 1));
    }
}
