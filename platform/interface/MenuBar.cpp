/*
 * Fits a bar to its items before placing them, and paints its background with light and dark
 * edges. When fResizeToFit is set, a row never becomes narrower than it is now, while a column
 * takes the preferred size as it stands.
 */
#include "platform/interface/MenuBar.h"

#include <cmath>

#include "platform/interface/ControlLook.h"

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, layout),
      fResizeToFit(resizeToFit) {}

BMenuBar::~BMenuBar() = default;

void BMenuBar::AttachedToWindow() {
    BMenu::AttachedToWindow();
}

void BMenuBar::LayoutItems() {
    if (fResizeToFit) {
        float width, height;
        GetPreferredSize(&width, &height);
        if (Layout() == B_ITEMS_IN_ROW)
            width = std::max(width, Bounds().Width());
        // Once the size matches, no further resize is asked for, which ends the round through
        // FrameResized.
        if (width != Bounds().Width() || height != Bounds().Height()) {
            // Resizing comes back here through FrameResized; lay out once then.
            ResizeTo(width, height);
        }
    }
    BMenu::LayoutItems();
}

void BMenuBar::DrawBackground(BRect bounds) {
    rgb_color base = ViewColor();
    SetHighColor(base);
    FillRect(bounds);
    SetHighColor(tint_color(base, B_LIGHTEN_2_TINT));
    StrokeLine(bounds.LeftTop(), bounds.RightTop());
    StrokeLine(bounds.LeftTop(), bounds.LeftBottom());
    // The dark lines come last, so they win the two corners they share with the light ones.
    SetHighColor(tint_color(base, B_DARKEN_2_TINT));
    StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
    StrokeLine(bounds.RightTop(), bounds.RightBottom());
}
