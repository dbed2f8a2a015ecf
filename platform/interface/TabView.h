// Pages behind tabs. Only the selected tab's page is in the window: switching
// removes the shown page from the window and adds the other one, so each page
// runs its AttachedToWindow hooks again every time it comes to the front.
#pragma once

#include <string>
#include <vector>

#include "platform/interface/View.h"

class BTabView;

enum tab_position : int32 {
    B_TAB_FIRST = 999,
    B_TAB_FRONT = 1000,
    B_TAB_ANY = 1001,
};

// One tab and its page. [locked] with the tab view's window.
class BTab {
public:
    // The tab owns `contents` (may be null) from now on.
    explicit BTab(BView* contents = nullptr);
    // Deletes its page unless the page is in a view tree (whose owner then
    // deletes it).
    virtual ~BTab();
    BTab(const BTab&) = delete;
    BTab& operator=(const BTab&) = delete;

    // The text on the tab: the label given, else the page's name.
    const char* Label() const;
    virtual void SetLabel(const char* label);
    bool IsSelected() const { return fSelected; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }
    // Replaces (and deletes) the page.
    virtual void SetView(BView* contents);
    BView* View() const { return fView; }

    // Called by the tab view: Select adds the page to `owner` (the tab view's
    // container), Deselect takes it out again.
    virtual void Select(BView* owner);
    virtual void Deselect();
    // Draws the tab into `owner` within `frame` (the owner's coordinates).
    virtual void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true);

private:
    BView* fView;
    std::string fLabel;
    bool fSelected = false;
    bool fEnabled = true;
};

// [locked] As every view. Clicking a tab selects it; while the tab view has
// the focus, the left and right arrows select the neighbouring tab.
class BTabView : public BView {
public:
    BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
             uint32 resizingMode = B_FOLLOW_ALL,
             uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS |
                            B_NAVIGABLE);
    // Deletes the tabs (and so their pages).
    ~BTabView() override;

    // Adds a tab for `target` (a new BTab when `tab` is null; the tab view owns
    // it). A tab without a label shows the page's name. The first tab added is
    // selected.
    virtual void AddTab(BView* target, BTab* tab = nullptr);
    // Takes the tab out (its page leaves the window) and hands it to the caller.
    virtual BTab* RemoveTab(int32 index);
    BTab* TabAt(int32 index) const;
    int32 CountTabs() const { return static_cast<int32>(fTabs.size()); }
    // Shows tab `index`'s page in place of the current one. Bad or disabled
    // indices change nothing.
    virtual void Select(int32 index);
    int32 Selection() const { return fSelection; }
    BView* ViewForTab(int32 index) const;

    // Where tab `index` is drawn (view coordinates), invalid for a bad index.
    BRect TabFrame(int32 index) const;
    float TabHeight() const;
    void SetTabWidth(button_width width);
    button_width TabWidth() const { return fTabWidth; }
    // The pages' parent, below the tabs.
    BView* ContainerView() const { return fContainer; }

    // The pages' container takes the same colour.
    using BView::SetViewColor;
    void SetViewColor(rgb_color color) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

private:
    struct Entry {
        BTab* tab;
        // The container's size when the page last left it: a page that was
        // away while the window was resized catches up when it comes back.
        float width;
        float height;
    };

    BRect ContainerFrame() const;
    void LayoutContainer();
    void DrawBorder();

    std::vector<Entry> fTabs;
    int32 fSelection = -1;
    button_width fTabWidth;
    BView* fContainer;
};
