// A label and a pop-up field beside it showing the menu's chosen item;
// clicking the field opens the menu, picking an item shows its label there.
#pragma once

#include <string>

#include "platform/interface/MenuBar.h"

// [locked] As every view.
class BMenuField : public BView {
public:
    // Takes `menu` (typically a BPopUpMenu in radio mode that takes its label
    // from the marked item).
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    void SetLabel(const char* label);
    const char* Label() const override;
    BMenu* Menu() const { return fMenu; }
    BMenuBar* MenuBar() const { return fBar; }
    // The item in the field that opens the menu; its label is what the field shows.
    BMenuItem* MenuItem() const;
    void SetDivider(float x);
    float Divider() const { return fDivider; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void AttachedToWindow() override;
    void FrameResized(float width, float height) override;

private:
    void LayoutBar();

    std::string fLabel;
    bool fHasLabel;
    BMenu* fMenu;
    BMenuBar* fBar;
    float fDivider;
    bool fEnabled = true;
};
