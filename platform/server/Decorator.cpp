/*
 * Works out where tab, border and close box lie around a content rectangle, and paints them. The
 * title's width is measured beforehand and passed in, which keeps the geometry a matter of plain
 * arithmetic. Drawing then uses the same rectangles that Outer and Frame turn into regions, so the
 * picture agrees with what is clipped and hit. Edges are inclusive, and {0, 0, -1, -1} stands for
 * a part that is absent.
 */
#include "platform/server/Decorator.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Colors.h"
#include "platform/graphics/FontEngine.h"

namespace {

constexpr int32 kTabPadding = 6;
constexpr int32 kCloseSize = 13;
constexpr int32 kCloseInset = 5;

bool has_tab(window_look look) {
    return look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK || look == B_FLOATING_WINDOW_LOOK;
}

bool has_border(window_look look) {
    return look != B_NO_BORDER_WINDOW_LOOK;
}

BRect box(const clipping_rect& r) {
    return RectRegion::ToRect(r);
}

// Light on the left and top, dark on the right and bottom looks raised; callers swap the two
// colors for a pushed-in look.
void bevel(Painter& painter, const clipping_rect& r, rgb_color light, rgb_color dark) {
    painter.StrokeLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top), light);
    painter.StrokeLine(BPoint(r.left, r.top), BPoint(r.right, r.top), light);
    painter.StrokeLine(BPoint(r.right, r.top), BPoint(r.right, r.bottom), dark);
    painter.StrokeLine(BPoint(r.right, r.bottom), BPoint(r.left, r.bottom), dark);
}

// The title as it fits in `width`: whole, or cut with an ellipsis.
std::string fit_title(const std::string& title, const FontSpec& font, float width) {
    if (string_width(title.c_str(), font) <= width)
        return title;
    const std::string ellipsis = "\xe2\x80\xa6";
    std::string cut = title;
    while (!cut.empty()) {
        // Drop one UTF-8 character.
        size_t end = cut.size() - 1;
        // Bytes of the form 10xxxxxx continue a character, so step back to its first byte. For "a"
        // followed by the bytes c3 a9, the loop moves from a9 to c3 and the erase leaves "a".
        while (end > 0 && (uint8(cut[end]) & 0xc0) == 0x80)
            end--;
        cut.erase(end);
        if (string_width((cut + ellipsis).c_str(), font) <= width)
            return cut + ellipsis;
    }
    // Reached when not even the ellipsis alone fits; nothing is drawn then.
    return std::string();
}

} // namespace

RectRegion DecoratorGeometry::Outer() const {
    RectRegion outer(border);
    outer.Include(tab);
    return outer;
}

RectRegion DecoratorGeometry::Frame() const {
    RectRegion frame = Outer();
    frame.Exclude(content);
    return frame;
}

// Must measure with the font draw_decorator uses, or the tab would not match its title.
float decorator_title_width(const std::string& title) {
    return title.empty() ? 0 : string_width(title.c_str(), bold_font_spec());
}

DecoratorGeometry decorator_geometry(const clipping_rect& content, window_look look, uint32 flags,
                                     float titleWidth, bool fullScreen) {
    DecoratorGeometry g;
    g.content = content;
    g.border = content;
    g.tab = {0, 0, -1, -1};
    g.closeBox = {0, 0, -1, -1};
    // Here the border equals the content, so Outer is the content itself and Frame comes out
    // empty.
    if (fullScreen || !has_border(look))
        return g;
    const int32 b = kDecoratorBorderWidth;
    g.hasBorder = true;
    g.border = {content.left - b, content.top - b, content.right + b, content.bottom + b};
    if (!has_tab(look))
        return g;
    const bool closable = !(flags & B_NOT_CLOSABLE);
    // Rounded up so the last glyph is not cut: a title of 50.2 gives 6 + 51 + 6 = 63, and the
    // close box adds 5 + 13 for 81. The clamp keeps the conversion to int32 in range.
    int32 width = kTabPadding + int32(std::ceil(std::clamp(titleWidth, 0.0f, 100000.0f))) + kTabPadding;
    if (closable)
        width += kCloseInset + kCloseSize;
    // The tab may not stick out past the border, so a narrow window gets a shorter tab and a cut
    // title.
    width = std::min(width, g.border.right - g.border.left + 1);
    // The tab sits directly on the border: content starting at y = 100 puts the border at 98 and
    // the tab on rows 77 to 97.
    g.tab = {g.border.left, g.border.top - kDecoratorTabHeight, g.border.left + width - 1, g.border.top - 1};
    if (closable) {
        const int32 top = g.tab.top + (kDecoratorTabHeight - kCloseSize) / 2;
        g.closeBox = {g.tab.left + kCloseInset, top, g.tab.left + kCloseInset + kCloseSize - 1,
                      top + kCloseSize - 1};
        // On a very narrow window the tab can end before the close box does. With content 10 wide
        // the tab covers offsets 0 to 13, so a box at 5 to 17 is cut to 5 to 13.
        RectRegion::Intersect(g.closeBox, g.tab, &g.closeBox);
    }
    return g;
}

void draw_decorator(Painter& painter, const DecoratorGeometry& g, const std::string& title, bool active,
                    bool closePressed) {
    if (!g.hasBorder)
        return;
    const rgb_color frameColor = ui_color(B_WINDOW_BORDER_COLOR);
    const rgb_color dark = tint_color(frameColor, B_DARKEN_3_TINT);
    const rgb_color light = tint_color(frameColor, B_LIGHTEN_2_TINT);
    // The border: a dark outer line and a lighter inner one.
    painter.StrokeRect(box(g.border), dark);
    for (int32 i = 1; i < kDecoratorBorderWidth; i++) {
        clipping_rect inner = {g.border.left + i, g.border.top + i, g.border.right - i, g.border.bottom - i};
        painter.StrokeRect(box(inner), frameColor);
    }
    if (RectRegion::IsEmpty(g.tab))
        return;
    const rgb_color tabColor = ui_color(active ? B_WINDOW_TAB_COLOR : B_INACTIVE_WINDOW_TAB_COLOR);
    painter.FillRect(box(g.tab), tabColor);
    bevel(painter, {g.tab.left + 1, g.tab.top + 1, g.tab.right - 1, g.tab.bottom}, tint_color(tabColor, 0.6f),
          tint_color(tabColor, B_DARKEN_2_TINT));
    painter.StrokeLine(BPoint(g.tab.left, g.tab.bottom), BPoint(g.tab.left, g.tab.top), dark);
    painter.StrokeLine(BPoint(g.tab.left, g.tab.top), BPoint(g.tab.right, g.tab.top), dark);
    painter.StrokeLine(BPoint(g.tab.right, g.tab.top), BPoint(g.tab.right, g.tab.bottom), dark);
    int32 textLeft = g.tab.left + kTabPadding;
    if (!RectRegion::IsEmpty(g.closeBox)) {
        const rgb_color face =
            closePressed ? tint_color(tabColor, B_DARKEN_2_TINT) : tint_color(tabColor, 0.8f);
        painter.FillRect(box(g.closeBox), face);
        if (closePressed)
            bevel(painter, g.closeBox, dark, light);
        else
            bevel(painter, g.closeBox, light, dark);
        textLeft = g.closeBox.right + 1 + kTabPadding;
    }
    if (title.empty())
        return;
    const FontSpec font = bold_font_spec();
    const FontMetrics metrics = font_metrics(font);
    // Centers the text vertically. With ascent 12 and descent 3 the baseline is 15 below the tab's
    // top, leaving 3 pixels above and below.
    const float baseline =
        std::round(g.tab.top + (kDecoratorTabHeight + metrics.ascent - metrics.descent) / 2);
    // Two pixels are kept free at the right edge. In a tab from 0 to 80 with a close box, the text
    // starts at 24 and has 54 to fit in.
    const std::string shown = fit_title(title, font, float(g.tab.right - 2 - textLeft));
    painter.DrawString(shown.c_str(), BPoint(float(textLeft), baseline), font, make_color(0, 0, 0), tabColor);
    // The right edge last, over any overhang of the last glyph.
    painter.StrokeLine(BPoint(g.tab.right, g.tab.top), BPoint(g.tab.right, g.tab.bottom), dark);
}
