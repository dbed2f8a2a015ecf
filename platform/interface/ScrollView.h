// A frame around a target view, with scroll bars beside it on request. The
// scroll view fits itself around the target's frame.
#pragma once

#include "platform/interface/ControlDefs.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/View.h"

// [locked] As every view.
class BScrollView : public BView {
public:
    // Takes `target` as its child: the scroll view's frame becomes the
    // target's frame grown by the border (and the bars' width), and the target
    // moves inside the border. Bars scroll the target.
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = 0, bool horizontal = false, bool vertical = false,
                border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    BView* Target() const { return fTarget; }
    // The bar of that direction, null when there is none.
    BScrollBar* ScrollBar(orientation direction) const;
    void SetBorder(border_style border);
    border_style Border() const { return fBorder; }

    void Draw(BRect updateRect) override;

private:
    static float BorderSize(border_style border);
    static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);

    BView* fTarget;
    BScrollBar* fHorizontal = nullptr;
    BScrollBar* fVertical = nullptr;
    border_style fBorder;
};
