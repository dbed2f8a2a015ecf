/*
 * Puts a label beside a bar with a single item that opens the given menu. The outer view takes the
 * focus and the keys and opens the menu through the bar; the bar draws the chosen label, the arrow
 * and the focus outline. fDivider splits the width between the two, so LayoutBar has to follow a
 * change of the divider or the frame.
 */
#include "platform/interface/MenuField.h"

#include <cmath>

#include "platform/interface/ControlLook.h"
#include "platform/interface/KeyboardNavigation.h"
#include "platform/interface/Window.h"

namespace {

constexpr float kLabelGap = 6;
constexpr float kArrowWidth = 14; // room for the down arrow at the right

// The field part: one item drawn as a bevelled pop-up button with an arrow.
class MenuFieldBar : public BMenuBar {
public:
    MenuFieldBar(BRect frame, BMenuField* owner)
        : BMenuBar(frame, "_mc_mb_", B_FOLLOW_NONE, B_ITEMS_IN_ROW, false), fOwner(owner) {
        // Leaves out the B_NAVIGABLE that BMenuBar sets, since the owning field is the one that
        // takes the focus.
        SetFlags(B_WILL_DRAW | B_FRAME_EVENTS);
    }

protected:
    void LayoutItems() override {
        // The base call has to come first, as it sets item frames too. The frame set afterwards
        // decides where a click counts and where the menu window opens.
        BMenuBar::LayoutItems();
        // The one item covers the whole field.
        if (BMenuItem* item = ItemAt(0))
            SetItemFrame(item, Bounds());
    }

    void DrawBackground(BRect) override {}

    void DrawItem(BMenuItem* item, bool highlighted) override {
        BRect bounds = Bounds();
        rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
        bool enabled = item->IsEnabled();
        draw_bevel(this, bounds, base, highlighted);
        // The focus belongs to the owner, so the owner must invalidate this bar when its focus or
        // the window's activation changes.
        if (fOwner->IsFocus() && Window() != nullptr && Window()->IsActive())
            draw_focus_outline(this, bounds.InsetByCopy(2, 2));
        rgb_color text = enabled ? ui_color(B_CONTROL_TEXT_COLOR) : tint_color(base, B_DARKEN_3_TINT);
        // A field 100 wide leaves 100 - 14 - 8 = 78 for the label.
        std::string label = truncate_to_width(this, item->Label(), bounds.Width() - kArrowWidth - 8);
        SetHighColor(text);
        SetLowColor(base);
        DrawString(label.c_str(), BPoint(bounds.left + 6, centered_baseline(this, bounds)));
        // A small down arrow.
        float cx = bounds.right - kArrowWidth / 2;
        float cy = std::floor((bounds.top + bounds.bottom) / 2) - 1;
        // Each line is one lower and one shorter at both ends: from cx - 3 to cx + 3 at the top,
        // down to the single point cx.
        for (int32 i = 0; i < 4; i++)
            StrokeLine(BPoint(cx - 3 + i, cy + i), BPoint(cx + 3 - i, cy + i));
    }

private:
    BMenuField* fOwner;
};

} // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, uint32 resizingMode,
                       uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != nullptr ? label : ""),
      fHasLabel(label != nullptr), fMenu(menu) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    // A label 41.3 wide gives ceil(41.3 + 6) = 48; without a label the divider is 0 and the bar
    // takes the full width.
    fDivider = fHasLabel && !fLabel.empty() ? std::ceil(be_plain_font->StringWidth(label) + kLabelGap) : 0;
    fBar = new MenuFieldBar(BRect(0, 0, 10, 10), this);
    // The item made here owns the menu; fMenu is only a pointer to it.
    if (menu != nullptr)
        fBar->AddItem(menu);
    AddChild(fBar);
    LayoutBar();
}

BMenuField::~BMenuField() = default;

void BMenuField::SetLabel(const char* label) {
    fHasLabel = label != nullptr;
    fLabel = label != nullptr ? label : "";
    Invalidate();
}

const char* BMenuField::Label() const {
    return fHasLabel ? fLabel.c_str() : nullptr;
}

BMenuItem* BMenuField::MenuItem() const {
    return fBar->ItemAt(0);
}

void BMenuField::SetDivider(float x) {
    fDivider = std::max(0.0f, std::floor(x));
    LayoutBar();
    Invalidate();
}

void BMenuField::SetEnabled(bool enabled) {
    fEnabled = enabled;
    fBar->SetEnabled(enabled);
    // MakeFocus refuses the focus to a disabled field, so a field being disabled gives up the
    // focus it has.
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

void BMenuField::LayoutBar() {
    BRect bounds = Bounds();
    fBar->MoveTo(fDivider, 0);
    // A divider beyond the right edge gives a width of 0, not a negative one.
    fBar->ResizeTo(std::max(0.0f, bounds.Width() - fDivider), bounds.Height());
}

void BMenuField::Draw(BRect) {
    if (!fHasLabel || fLabel.empty() || fDivider <= 0)
        return;
    rgb_color color = text_color_on(ViewColor());
    // Light text is darkened and dark text lightened, which makes the label of a disabled field
    // weaker either way.
    if (!fEnabled)
        color = tint_color(color, color.red > 128 ? B_DARKEN_2_TINT : B_LIGHTEN_1_TINT);
    std::string text = truncate_to_width(this, fLabel.c_str(), fDivider - 2);
    SetHighColor(color);
    SetLowColor(ViewColor());
    DrawString(text.c_str(), BPoint(0, centered_baseline(this, Bounds())));
}

void BMenuField::MouseDown(BPoint) {
    // A click on the label opens the menu, as one on the field does.
    if (fEnabled)
        fBar->OpenSubmenu(0);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes) {
    if (numBytes == 1 && fEnabled &&
        (bytes[0] == B_ENTER || bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW || bytes[0] == B_UP_ARROW)) {
        fBar->OpenSubmenu(0);
        return;
    }
    // When navigate_focus finds nothing to do, the key goes on to BView.
    if (numBytes == 1 && bytes[0] == B_TAB && navigate_focus(this))
        return;
    BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus) {
    if (focus && !fEnabled)
        return;
    BView::MakeFocus(focus);
    fBar->Invalidate();
}

void BMenuField::WindowActivated(bool active) {
    BView::WindowActivated(active);
    if (IsFocus())
        fBar->Invalidate();
}

void BMenuField::AttachedToWindow() {
    BView::AttachedToWindow();
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    LayoutBar();
}

void BMenuField::FrameResized(float width, float height) {
    BView::FrameResized(width, height);
    LayoutBar();
    Invalidate();
}
