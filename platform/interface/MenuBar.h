// A menu shown as a bar in a window; its items usually open submenus.
#pragma once

#include "platform/interface/Menu.h"

// [locked] As every view.
class BMenuBar : public BMenu {
public:
    // With `resizeToFit` the bar takes the width of its items and the height
    // of its font whenever they change; otherwise it keeps `frame`.
    BMenuBar(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
    ~BMenuBar() override;

    void AttachedToWindow() override;

protected:
    void LayoutItems() override;
    void DrawBackground(BRect bounds) override;

private:
    bool fResizeToFit;
};
