// A frame that groups views, with a label in its top edge: a text, or a view
// (a menu bar, a control) placed there instead.
#pragma once

#include <string>

#include "platform/interface/ControlDefs.h"
#include "platform/interface/View.h"

// [locked] As every view.
class BBox : public BView {
public:
    // The box is drawn in the panel colour; its children sit inside the frame.
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    ~BBox() override;

    // A text label (null: none). Replaces (and deletes) a label view.
    void SetLabel(const char* label);
    // Makes `view` the label: it becomes a child of the box with its left-top
    // at the label's place, keeping its size; the box owns it. Null removes the
    // label. Replaces a text label.
    status_t SetLabel(BView* view);
    // The text label, null when there is none (or a view is the label).
    const char* Label() const override;
    BView* LabelView() const { return fLabelView; }

    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }
    // The area inside the border and below the label.
    BRect InnerFrame() const;

    void Draw(BRect updateRect) override;
    void FrameResized(float width, float height) override;

private:
    float TopLine() const; // where the top edge of the border runs
    float LabelHeight() const;
    void DrawBorder(BRect rect);

    std::string fLabel;
    bool fHasLabel = false;
    BView* fLabelView = nullptr;
    border_style fBorder;
};
