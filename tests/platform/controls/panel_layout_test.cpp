// The control panel's view tree, built with the frames, modes and calls the
// engine's panel uses, with a stand-in for its list class: the controls must
// work together there (a menu bar as a box label on a tab page, lists that
// refill when their page is attached, menu items aimed at a list).
#include <cstdlib>
#include <string>

#include "platform/automation/ControlAutomation.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextView.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

constexpr uint32 kTabFlags =
    B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr uint32 kBoxFlags = B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS;
constexpr uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;

// Like the panel's lists: rows come from a chain when attached; it follows the
// screen items it is the target of.
class ChainList : public BListView {
public:
    // With `active` true, each attach empties the list and builds its rows from `chain`; with
    // false, the rows put in through AddRow stay.
    ChainList(BRect frame, const char* name, bool active)
        : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP, kListFlags),
          fActive(active) {}
    // BListView does not own its items, so the rows are freed here, those dropped by earlier
    // refills included, since fRows never shrinks.
    ~ChainList() override {
        for (BStringItem* row : fRows)
            delete row;
    }

    void AttachedToWindow() override {
        BListView::AttachedToWindow();
        attachCount++;
        if (fActive)
            Refill();
    }
    // Window() is null until the list is attached, so the menu items get their target here and not
    // while the page is built. It is set again at each attach.
    void AllAttached() override {
        BListView::AllAttached();
        for (BMenuItem* item : screenItems)
            item->SetTarget(this, Window());
    }
    // A picked screen item sends its zero-based number. FindInt32 must succeed before `screen` is
    // read, and the number already shown is ignored, so picking the same screen again keeps the
    // rows.
    void MessageReceived(BMessage* message) override {
        BListView::MessageReceived(message);
        int32 screen;
        if (message->FindInt32("Screen Number", &screen) == B_OK && screen != chain) {
            chain = screen;
            Refill();
        }
    }
    // Needs an attached list, as the lookup starts from Window(). Both pages have a box of this
    // name, and the window reaches just the one on the attached page, so a list updates its own
    // page.
    void SelectionChanged() override {
        BBox* info = dynamic_cast<BBox*>(Window()->FindView("Plugin Info"));
        // With nothing selected the index is -1 and ItemAt gives null, which brings back the
        // default label and disables the button.
        auto* row = dynamic_cast<BStringItem*>(ItemAt(CurrentSelection()));
        if (info == nullptr)
            return;
        info->SetLabel(row != nullptr ? row->Text() : "Plugin Info");
        if (auto* about = dynamic_cast<BButton*>(info->FindView("About")))
            about->SetEnabled(row != nullptr);
    }
    void AddRow(const std::string& text) {
        fRows.push_back(new BStringItem(text.c_str()));
        AddItem(fRows.back());
    }
    // Gives `chain % 3 + 1` rows: one for chain 0, three for chain 2, one again for chain 3.
    // MakeEmpty only takes the old rows out of the view; the objects stay in fRows until the list
    // is destroyed.
    void Refill() {
        MakeEmpty();
        for (int32 i = 0; i <= chain % 3; i++)
            AddRow("chain " + std::to_string(chain) + " entry " + std::to_string(i));
    }

    std::vector<BMenuItem*> screenItems;
    int32 chain = 0;
    int32 attachCount = 0;

private:
    bool fActive;
    std::vector<BStringItem*> fRows;
};

// Two pages with the same view names in one tab view: one has a screen menu as its box label, the
// other plain text.
class PanelLayoutTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Locked([&] { fWindow->ResizeTo(440, 200); });
        fBackground->ResizeTo(440, 200);
        fTabs = Add(new BTabView(BRect(0, 0, 440, 200), "FFT Plugin Control", B_WIDTH_AS_USUAL,
                                 B_FOLLOW_ALL_SIDES, kTabFlags));
        for (const char* name : {"Dependant", "Independant"})
            BuildPage(name, std::string(name) == "Dependant");
    }

    // Puts the whole page together before AddTab hands it over, so the attach hooks find every
    // child, label and menu item in place.
    void BuildPage(const char* name, bool dependant) {
        auto* page = new BView(fTabs->Bounds().InsetByCopy(16, 16), name, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
        page->SetViewColor(fTabs->ViewColor());

        auto* availableBox =
            new BBox(BRect(0, 0, 120, 140), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, kBoxFlags);
        availableBox->SetLabel("Available");
        // The temporary box's bounds are (0, 0, 120, 140); inset they are (8, 14, 112, 126), and
        // moved down by 6 they are (8, 20, 112, 132), the same frame the active list gets.
        auto* available = new ChainList(
            BBox(BRect(0, 0, 120, 140)).Bounds().InsetByCopy(8, 14).OffsetByCopy(0, 6), "Available", false);
        for (const char* plugin : {"bivane", "flarion"})
            available->AddRow(plugin);
        availableBox->AddChild(
            new BScrollView("Plugins", available, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, false));
        page->AddChild(availableBox);

        auto* activeBox = new BBox(BRect(130, 0, 250, 140), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, kBoxFlags);
        auto* active = new ChainList(BRect(8, 20, 112, 132), "Active", true);
        if (dependant) {
            // Radio mode marks the picked item and the label follows the mark, so the bar shows
            // the current screen after a pick.
            auto* popup = new BPopUpMenu("Screen 1", true, true, B_ITEMS_IN_COLUMN);
            auto* bar = new BMenuBar(BRect(0, 0, 64, 14), "Screen 1", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                                     B_ITEMS_IN_ROW, false);
            for (int32 n = 1; n <= 64; n++) {
                BFont font;
                popup->GetFont(&font);
                font.SetSize(8);
                popup->SetFont(&font, B_FONT_ALL);
                auto* message = new BMessage(0);
                // The list looks for this field and not at the message's code, which is 0. "Screen
                // 1" carries 0 and "Screen 64" carries 63.
                message->AddInt32("Screen Number", n - 1);
                auto* item = new BMenuItem(("Screen " + std::to_string(n)).c_str(), message, 0, 0);
                active->screenItems.push_back(item);
                popup->AddItem(item);
            }
            BFont font;
            bar->GetFont(&font);
            font.SetSize(10);
            bar->SetFont(&font, B_FONT_ALL);
            bar->AddItem(popup);
            activeBox->SetLabel(bar);
            fDependantActive = active;
        } else {
            activeBox->SetLabel("Active");
            fIndependantActive = active;
        }
        activeBox->AddChild(
            new BScrollView("Plugins", active, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, false));
        page->AddChild(activeBox);

        // The name stays "Plugin Info" when SelectionChanged replaces the label, so later lookups
        // still find the box.
        auto* info =
            new BBox(BRect(260, 0, 400, 140), "Plugin Info", B_FOLLOW_LEFT | B_FOLLOW_TOP, kBoxFlags);
        info->SetLabel("Plugin Info");
        auto* about = new BButton(BRect(4, 110, 60, 136), "About", "About...", nullptr,
                                  B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        about->SetEnabled(false);
        info->AddChild(about);
        auto* configure = new BButton(BRect(60, 110, 134, 136), "Configure", "Configure...", nullptr,
                                      B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        configure->SetEnabled(false);
        info->AddChild(configure);
        // Inset, the box's (0, 0, 140, 140) is (15, 15, 125, 125); taking 24 off the bottom ends
        // the text at 101, above the buttons that start at 110. The text rectangle is in the text
        // view's own coordinates, hence its move to (0, 0).
        BRect text = info->Bounds().InsetByCopy(15, 15);
        text.bottom -= 24;
        auto* box = new BTextView(text, "Box View", text.OffsetToCopy(0, 0), B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        box->SetViewColor(info->ViewColor());
        box->MakeEditable(false);
        info->AddChild(box);
        page->AddChild(info);
        // The tab is given no label of its own and shows the page's name, which is what SelectTab
        // goes by.
        fTabs->AddTab(page, new BTab());
    }

    BTabView* fTabs = nullptr;
    ChainList* fDependantActive = nullptr;
    ChainList* fIndependantActive = nullptr;
};

TEST_F(PanelLayoutTest, TheScreenPopUpSwitchesTheActiveList) {
    Show();
    Locked([&] {
        EXPECT_EQ(fDependantActive->CountItems(), 1);
        EXPECT_EQ(fIndependantActive->Window(), nullptr);
        // The box's label view sits in the box's top edge.
        BView* bar = fWindow->FindView("Screen 1");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Frame().top, 0);
    });
    ControlAutomation controls(fAutomation);
    ASSERT_EQ(controls.PickMenuItem(fWindow, "Screen 1", "Screen 3"), B_OK);
    Locked([&] {
        // "Screen 3" carries 2, and 2 % 3 + 1 gives three rows.
        EXPECT_EQ(fDependantActive->chain, 2);
        EXPECT_EQ(fDependantActive->CountItems(), 3);
        auto* bar = dynamic_cast<BMenuBar*>(fWindow->FindView("Screen 1"));
        ASSERT_NE(bar, nullptr);
        EXPECT_STREQ(bar->ItemAt(0)->Label(), "Screen 3");
    });
}

TEST_F(PanelLayoutTest, EachPageFindsItsOwnInfoBox) {
    Show();
    ControlAutomation controls(fAutomation);
    BView* available = fAutomation.FindView(fWindow, "Available");
    ASSERT_NE(available, nullptr);
    // The surrounding box has no name, only a label, so the name leads to the list itself and the
    // cast holds.
    ASSERT_EQ(controls.SelectRow(static_cast<BListView*>(available), "flarion"), B_OK);
    Locked([&] {
        auto* info = dynamic_cast<BBox*>(fWindow->FindView("Plugin Info"));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->Label(), "flarion");
    });
    const char* shot = std::getenv("VX_PANEL_SHOT");
    if (shot != nullptr) {
        ASSERT_EQ(fAutomation.Screenshot(shot), B_OK);
    }
    ASSERT_EQ(controls.SelectTab(fTabs, "Independant"), B_OK);
    Locked([&] {
        EXPECT_EQ(fIndependantActive->attachCount, 1);
        auto* info = dynamic_cast<BBox*>(fWindow->FindView("Plugin Info"));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->Label(), "Plugin Info"); // the other page's box
    });
    ASSERT_EQ(controls.SelectTab(fTabs, "Dependant"), B_OK);
    // Once when the window opened and once on coming back to the page.
    Locked([&] { EXPECT_EQ(fDependantActive->attachCount, 2); });
}

} // namespace
