#include "engine/ConfigView.h"

#include <stdio.h>

#include "engine/ListGetView.h"
#include "engine/PanelEngine.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"

namespace {

constexpr uint32 kTabFlags =
    B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr uint32 kBoxFlags = B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS;
constexpr uint32 kButtonFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr uint32 kTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;

constexpr BRect kTabFrame(0, 0, 440, 200);
constexpr BRect kAvailableBoxFrame(0, 0, 120, 140);
constexpr BRect kActiveBoxFrame(130, 0, 250, 140);
constexpr BRect kInfoBoxFrame(260, 0, 400, 140);
constexpr BRect kScreenBarFrame(0, 0, 64, 14);
constexpr BRect kAboutFrame(4, 110, 60, 136);
constexpr BRect kConfigureFrame(60, 110, 134, 136);
constexpr BPoint kPanelCorner(100, 100);

// The info box's frames were laid out for a 10-point font: at the platform's
// larger plain font "Configure..." and a credit text's lines would be cut.
constexpr float kInfoFontSize = 10;

// The separate chain, as the "Independant" page's lists name it.
constexpr int32 kSeparateChain = -1;

// A list inside its box: the box's bounds inset by 8 across and 14 down, moved
// down by 6 to clear the label.
BRect list_frame(BRect boxBounds) {
    boxBounds.InsetBy(8, 14);
    boxBounds.OffsetBy(0, 6);
    return boxBounds;
}

BBox* make_box(BRect frame, const char* name) {
    return new BBox(frame, name, kTopLeft, kBoxFlags, B_FANCY_BORDER);
}

// Wraps `list` in a borderless-scrolling scroll view and adds that to `box`.
void add_scrolled(BBox* box, ListGetView* list) {
    box->AddChild(new BScrollView("Plugins", list, kTopLeft, 0, false, false, B_FANCY_BORDER));
}

void set_font_size(BView* view, float size) {
    BFont font;
    view->GetFont(&font);
    font.SetSize(size);
    view->SetFont(&font, B_FONT_ALL);
}

BBox* make_available_box(PanelEngine& engine, int32 chain) {
    BBox* box = make_box(kAvailableBoxFrame, nullptr);
    box->SetLabel("Available");
    ListGetView* list = new ListGetView(list_frame(box->Bounds()), "Available", chain, false);
    // Asked again before each row, as the engine's list is read without a lock.
    for (int32 i = 0; i < engine->GetPluginCount(); i++) {
        if (plugin_descriptor* descriptor = engine->GetPlugin(i))
            list->AppendRow(descriptor, -1, -1);
    }
    add_scrolled(box, list);
    return box;
}

// The "Screen N" pop-up in a menu bar that becomes the Active box's label; its
// items report to `list`.
BMenuBar* make_screen_menu(ListGetView* list) {
    BPopUpMenu* popUp = new BPopUpMenu("Screen 1", true, true, B_ITEMS_IN_COLUMN);
    BMenuBar* bar =
        new BMenuBar(kScreenBarFrame, "Screen 1", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false);
    for (int32 screen = 1; screen <= kCellCount; screen++) {
        set_font_size(popUp, 8);
        char label[32];
        snprintf(label, sizeof label, "Screen %d", int(screen));
        BMessage* message = new BMessage(uint32(0));
        message->AddInt32(VX_SCREEN_NUMBER_FIELD, screen - 1);
        BMenuItem* item = new BMenuItem(label, message, 0, 0);
        list->fScreenItems[screen - 1] = item;
        popUp->AddItem(item);
    }
    set_font_size(bar, 10);
    bar->AddItem(popUp);
    return bar;
}

BBox* make_active_box(int32 chain, bool withScreens) {
    BBox* box = make_box(kActiveBoxFrame, nullptr);
    ListGetView* list = new ListGetView(list_frame(box->Bounds()), "Active", chain, true);
    if (withScreens)
        box->SetLabel(make_screen_menu(list));
    else
        box->SetLabel("Active");
    add_scrolled(box, list);
    return box;
}

BBox* make_info_box() {
    BBox* box = make_box(kInfoBoxFrame, VX_INFO_BOX_NAME);
    box->SetLabel(VX_INFO_BOX_NAME);
    BButton* about =
        new BButton(kAboutFrame, VX_ABOUT_BUTTON_NAME, "About...", nullptr, kTopLeft, kButtonFlags);
    about->SetEnabled(false);
    set_font_size(about, kInfoFontSize);
    box->AddChild(about);
    BButton* configure = new BButton(kConfigureFrame, VX_CONFIGURE_BUTTON_NAME, "Configure...", nullptr,
                                     kTopLeft, kButtonFlags);
    configure->SetEnabled(false);
    set_font_size(configure, kInfoFontSize);
    box->AddChild(configure);

    BRect textFrame = box->Bounds();
    textFrame.InsetBy(15, 15);
    textFrame.bottom -= 24;
    BRect textRect = textFrame;
    textRect.OffsetTo(0, 0);
    BTextView* text = new BTextView(textFrame, VX_INFO_TEXT_NAME, textRect, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    text->SetViewColor(box->ViewColor());
    text->MakeEditable(false);
    set_font_size(text, kInfoFontSize);
    box->AddChild(text);
    return box;
}

void add_page(BTabView* tabs, PanelEngine& engine, const char* name, int32 chain, bool withScreens) {
    BRect frame = tabs->Bounds();
    frame.InsetBy(16, 16);
    BView* page = new BView(frame, name, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
    page->SetViewColor(tabs->ViewColor());
    page->AddChild(make_available_box(engine, chain));
    page->AddChild(make_active_box(chain, withScreens));
    page->AddChild(make_info_box());
    tabs->AddTab(page, new BTab());
}

} // namespace

BWindow* open_control_panel() {
    PanelEngine engine;
    if (!engine)
        return nullptr;
    BTabView* tabs =
        new BTabView(kTabFrame, "FFT Plugin Control", B_WIDTH_AS_USUAL, B_FOLLOW_ALL_SIDES, kTabFlags);
    add_page(tabs, engine, "Dependant", 0, true);
    add_page(tabs, engine, "Independant", kSeparateChain, false);

    BWindow* window = new BWindow(tabs->Bounds(), "FFT Configure", B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE);
    window->MoveTo(kPanelCorner);
    window->AddChild(tabs);
    window->Show();
    return window;
}
