/*
 * Draws the bevels, frames and focus marks the controls share, and fits text into a given space.
 * The public drawing functions hold a HighColorSaver, so the caller's high colour survives them.
 * Later strokes overwrite earlier ones, so the drawing order decides who owns the corners. The
 * text functions only measure and leave the view as it was.
 */
#include "platform/interface/ControlLook.h"

#include <cmath>

namespace {

// Restores the high colour a helper changed, so that callers keep theirs.
class HighColorSaver {
public:
    explicit HighColorSaver(BView* view) : fView(view), fColor(view->HighColor()) {}
    ~HighColorSaver() { fView->SetHighColor(fColor); }

private:
    BView* fView;
    rgb_color fColor;
};

// Leaves the high colour changed, so the caller must already hold a HighColorSaver.
void line(BView* view, float x0, float y0, float x1, float y1, rgb_color color) {
    view->SetHighColor(color);
    view->StrokeLine(BPoint(x0, y0), BPoint(x1, y1));
}

} // namespace

rgb_color text_color_on(rgb_color background) {
    // Weighted brightness from 0 to 255 in integers: grey 100 gives 100 and white text, grey 110
    // gives 110 and the panel's text colour.
    int32 luminance = (background.red * 299 + background.green * 587 + background.blue * 114) / 1000;
    return luminance < 110 ? make_color(255, 255, 255) : ui_color(B_PANEL_TEXT_COLOR);
}

void draw_bevel(BView* view, BRect rect, rgb_color base, bool pressed) {
    HighColorSaver saver(view);
    rgb_color face = pressed ? tint_color(base, B_DARKEN_1_TINT) : base;
    // Swapping the tints makes the bevel look pushed in: the top and left edges turn dark, the
    // bottom and right ones light.
    rgb_color light = pressed ? tint_color(base, B_DARKEN_2_TINT) : tint_color(base, B_LIGHTEN_2_TINT);
    rgb_color shadow = pressed ? tint_color(base, B_LIGHTEN_1_TINT) : tint_color(base, B_DARKEN_2_TINT);
    view->SetHighColor(face);
    view->FillRect(rect.InsetByCopy(1, 1));
    view->SetHighColor(tint_color(base, B_DARKEN_4_TINT));
    view->StrokeRect(rect);
    BRect inner = rect.InsetByCopy(1, 1);
    line(view, inner.left, inner.bottom, inner.left, inner.top, light);
    line(view, inner.left, inner.top, inner.right, inner.top, light);
    line(view, inner.right, inner.top + 1, inner.right, inner.bottom, shadow);
    line(view, inner.left + 1, inner.bottom, inner.right, inner.bottom, shadow);
}

void draw_sunken_frame(BView* view, BRect rect, rgb_color background) {
    HighColorSaver saver(view);
    rgb_color shadow = tint_color(background, B_DARKEN_2_TINT);
    rgb_color light = tint_color(background, B_LIGHTEN_MAX_TINT);
    rgb_color dark = tint_color(background, B_DARKEN_4_TINT);
    line(view, rect.left, rect.bottom, rect.left, rect.top, shadow);
    line(view, rect.left, rect.top, rect.right, rect.top, shadow);
    line(view, rect.right, rect.top + 1, rect.right, rect.bottom, light);
    line(view, rect.left + 1, rect.bottom, rect.right, rect.bottom, light);
    BRect inner = rect.InsetByCopy(1, 1);
    view->SetHighColor(dark);
    view->StrokeRect(inner);
}

void draw_etched_frame(BView* view, BRect rect, rgb_color background) {
    HighColorSaver saver(view);
    view->SetHighColor(tint_color(background, B_LIGHTEN_MAX_TINT));
    // The light rectangle sits one pixel right and down and goes first, so the dark one covers it
    // where they cross.
    view->StrokeRect(BRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom));
    view->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
    view->StrokeRect(BRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
}

void draw_focus_outline(BView* view, BRect rect) {
    HighColorSaver saver(view);
    view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
    view->StrokeRect(rect);
}

void draw_focus_underline(BView* view, float left, float right, float y) {
    HighColorSaver saver(view);
    line(view, left, y, right, y, ui_color(B_KEYBOARD_NAVIGATION_COLOR));
}

std::string truncate_to_width(const BView* view, const char* text, float width) {
    std::string result = text != nullptr ? text : "";
    if (view->StringWidth(result.c_str()) <= width)
        return result;
    const std::string ellipsis = "...";
    // When not even one character fits, the string runs empty and the result is a bare "...",
    // which may itself be wider than `width`. A two-byte character such as C3 A9 loses A9 in the
    // inner loop and C3 after it.
    while (!result.empty()) {
        // Drop one whole character: its continuation bytes, then its first byte.
        while (result.size() > 1 && (static_cast<uint8>(result.back()) & 0xC0) == 0x80)
            result.pop_back();
        result.pop_back();
        if (view->StringWidth((result + ellipsis).c_str()) <= width)
            break;
    }
    return result + ellipsis;
}

BFont font_fitting(const BView* view, const char* text, float width) {
    BFont font;
    view->GetFont(&font);
    // A 12 point font tries 11, 10 and 9, and 9.5 goes straight to 9. A font already at 9 or less
    // is kept, so the text can still be too wide.
    for (float size = font.Size(); size > 9 && font.StringWidth(text) > width;) {
        size = std::max(9.0f, size - 1);
        font.SetSize(size);
    }
    return font;
}

float centered_baseline(const BView* view, BRect rect) {
    font_height height;
    view->GetFontHeight(&height);
    float textHeight = height.ascent + height.descent;
    // Adding 0.5 before the floor rounds to the nearest pixel. In a rect from 0 to 19 with ascent
    // 11 and descent 3, the baseline is 0 + 3 + 11 = 14.
    return std::floor(rect.top + (rect.Height() + 1 - textHeight) / 2 + height.ascent + 0.5f);
}
