/*
 * Draws a group frame whose top edge runs through the middle of its label, and keeps either a text
 * or a child view as that label. Setting one kind removes the other. LabelHeight measures the
 * label from the view or the font, TopLine derives the border's position from it, and Draw and
 * InnerFrame both build on these two, so drawing and layout agree.
 */
#include "platform/interface/Box.h"

#include <cmath>

#include "platform/interface/ControlLook.h"

namespace {

constexpr float kLabelLeft = 10; // the label's left edge
constexpr float kLabelGap = 3;   // border left open on each side of a text label

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    SetFont(be_bold_font);
}

BBox::~BBox() = default;

void BBox::SetLabel(const char* label) {
    if (fLabelView != nullptr) {
        BView* old = fLabelView;
        fLabelView = nullptr;
        RemoveChild(old);
        delete old;
    }
    // An empty text still counts as a label: Draw writes nothing, but LabelHeight keeps a line's
    // height free.
    fHasLabel = label != nullptr;
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

status_t BBox::SetLabel(BView* view) {
    // The cast picks the text overload, which drops the old label view or text.
    SetLabel(static_cast<const char*>(nullptr));
    fHasLabel = false;
    if (view == nullptr)
        return B_OK;
    fLabelView = view;
    view->MoveTo(kLabelLeft, 0);
    AddChild(view);
    Invalidate();
    return B_OK;
}

const char* BBox::Label() const {
    return fHasLabel ? fLabel.c_str() : nullptr;
}

void BBox::SetBorder(border_style border) {
    fBorder = border;
    Invalidate();
}

float BBox::LabelHeight() const {
    if (fLabelView != nullptr)
        return fLabelView->Bounds().Height() + 1;
    if (!fHasLabel)
        return 0;
    font_height height;
    GetFontHeight(&height);
    return std::ceil(height.ascent + height.descent);
}

float BBox::TopLine() const {
    return std::floor(LabelHeight() / 2);
}

BRect BBox::InnerFrame() const {
    BRect bounds = Bounds();
    float inset = fBorder == B_FANCY_BORDER ? 2 : fBorder == B_PLAIN_BORDER ? 1 : 0;
    // With a label 15 high and a fancy border, the line runs at 7, its inset ends at 9, and the
    // label decides: 15.
    float top = std::max(TopLine() + inset, LabelHeight());
    return BRect(bounds.left + inset, top, bounds.right - inset, bounds.bottom - inset);
}

void BBox::DrawBorder(BRect rect) {
    if (fBorder == B_FANCY_BORDER) {
        draw_etched_frame(this, rect, ViewColor());
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
        StrokeRect(rect);
    }
}

void BBox::Draw(BRect) {
    BRect bounds = Bounds();
    DrawBorder(BRect(bounds.left, TopLine(), bounds.right, bounds.bottom));
    if (!fHasLabel || fLabel.empty())
        return;
    std::string text = truncate_to_width(this, fLabel.c_str(), bounds.Width() - 2 * kLabelLeft);
    float width = StringWidth(text.c_str());
    // Open the border where the label sits.
    SetHighColor(ViewColor());
    // Painted over the border, so it comes after DrawBorder; a text 50 wide clears x from 7 to 62.
    FillRect(BRect(kLabelLeft - kLabelGap, 0, kLabelLeft + width + kLabelGap - 1, LabelHeight()));
    font_height height;
    GetFontHeight(&height);
    SetHighColor(text_color_on(ViewColor()));
    SetLowColor(ViewColor());
    DrawString(text.c_str(), BPoint(kLabelLeft, std::round(height.ascent)));
}

void BBox::FrameResized(float width, float height) {
    BView::FrameResized(width, height);
    Invalidate();
}
