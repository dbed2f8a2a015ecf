/*
 * Wraps a target view in a border with optional scroll bars along its right and bottom edges. The
 * constructor does the layout once: it sizes itself from the target's frame, adopts the target
 * inside the border and places the bars beside it. From then on the bars scroll the target
 * directly, and this view only draws the border.
 */
#include "platform/interface/ScrollView.h"

#include "platform/interface/ControlLook.h"

float BScrollView::BorderSize(border_style border) {
    return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}

BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border) {
    BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
    float inset = BorderSize(border);
    // A negative inset grows the frame by the border on each side.
    frame.InsetBy(-inset, -inset);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        frame.bottom += B_H_SCROLL_BAR_HEIGHT;
    return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags, bool horizontal,
                         bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode, flags | B_WILL_DRAW),
      fTarget(target), fBorder(border) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    float inset = BorderSize(border);
    BRect targetBounds;
    if (target != nullptr) {
        targetBounds = target->Bounds();
        // From here the target's position counts from this view's corner, just inside the border.
        target->MoveTo(inset, inset);
        AddChild(target);
    }
    float width = targetBounds.Width() + 1;
    float height = targetBounds.Height() + 1;
    if (vertical) {
        // The bar starts right after the target: 100 pixels wide inside a border of 2 puts its
        // left edge at 102.
        BRect frame(inset + width, inset, inset + width + B_V_SCROLL_BAR_WIDTH - 1, inset + height - 1);
        // The range starts empty, so the bar shows no thumb until SetRange widens it.
        fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect frame(inset, inset + height, inset + width - 1, inset + height + B_H_SCROLL_BAR_HEIGHT - 1);
        fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
}

BScrollView::~BScrollView() = default;

BScrollBar* BScrollView::ScrollBar(orientation direction) const {
    return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border) {
    fBorder = border;
    Invalidate();
}

void BScrollView::Draw(BRect) {
    BRect bounds = Bounds();
    if (fBorder == B_FANCY_BORDER) {
        draw_sunken_frame(this, bounds, ViewColor());
    } else if (fBorder == B_PLAIN_BORDER) {
        SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
        StrokeRect(bounds);
    }
}
