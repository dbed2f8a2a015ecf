// How the controls draw their common parts: bevels, etched borders, focus
// marks and readable text colours. [locked] like every BView drawing call:
// the view passed in is attached and its window locked.
#pragma once

#include <string>

#include "platform/interface/View.h"

// Text colour that reads well on `background`: the panel's text colour on
// light backgrounds, white on dark ones.
rgb_color text_color_on(rgb_color background);

// A raised (or, when pressed, sunken) bevelled rectangle filled with `base`;
// `rect` is the whole outline.
void draw_bevel(BView* view, BRect rect, rgb_color base, bool pressed);

// The sunken, two-pixel frame around an editable or scrolling area drawn just
// inside `rect`; the inside is left untouched.
void draw_sunken_frame(BView* view, BRect rect, rgb_color background);

// An etched line frame (dark line with a light one beside it) for boxes.
void draw_etched_frame(BView* view, BRect rect, rgb_color background);

// The keyboard-navigation mark: a line under `rect`'s text or an outline.
void draw_focus_outline(BView* view, BRect rect);
void draw_focus_underline(BView* view, float left, float right, float y);

// `text` cut to fit `width` with the view's font, ending in "..." when cut.
std::string truncate_to_width(const BView* view, const char* text, float width);

// The view's font, made smaller (down to 9 points) until `text` fits `width`:
// labels of tight controls shrink a little before they are cut.
BFont font_fitting(const BView* view, const char* text, float width);

// The baseline that centres one line of the view's font vertically in `rect`.
float centered_baseline(const BView* view, BRect rect);
