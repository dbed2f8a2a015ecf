/*
 * Measures and paints the text rows of a list. Update takes a row's height from the font and its
 * width from the owner; the string row also derives the baseline that DrawItem later uses, so
 * Update has to run again after a font change. DrawItem changes the owner's high and low colors
 * and leaves them changed.
 */
#include "platform/interface/ListItem.h"

#include <cmath>

#include "platform/interface/ControlLook.h"

namespace {

constexpr float kTextLeft = 4; // text inset from the row's left edge
constexpr float kOutlineIndent = 10;
constexpr float kRowPadding = 1; // above and below the text

} // namespace

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fOutlineLevel(outlineLevel), fExpanded(expanded) {}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font) {
    font_height height;
    font->GetHeight(&height);
    // Rounded up so that rows stack on whole pixels: ascent 9.5, descent 2.5 and leading 0.5 give
    // 12.5, plus 2 of padding 14.5, so 15.
    fHeight = std::ceil(height.ascent + height.descent + height.leading + 2 * kRowPadding);
    fWidth = owner != nullptr ? owner->Bounds().Width() : 0;
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "") {
    Update(nullptr, be_plain_font);
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text) {
    fText = text != nullptr ? text : "";
}

void BStringItem::Update(BView* owner, const BFont* font) {
    BListItem::Update(owner, font);
    font_height height;
    font->GetHeight(&height);
    fBaselineOffset = kRowPadding + std::round(height.ascent);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete) {
    rgb_color background = owner->ViewColor();
    if (IsSelected())
        background = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
    // An unselected row paints no background unless `complete` is set, so the owner must already
    // have cleared the area under the text.
    if (IsSelected() || complete) {
        owner->SetHighColor(background);
        owner->FillRect(frame);
    }
    rgb_color text = text_color_on(background);
    if (!IsEnabled())
        text = tint_color(background, B_DARKEN_3_TINT);
    owner->SetHighColor(text);
    owner->SetLowColor(background);
    float left = frame.left + kTextLeft + OutlineLevel() * kOutlineIndent;
    owner->DrawString(fText.c_str(), BPoint(left, frame.top + fBaselineOffset));
}
