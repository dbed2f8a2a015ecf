// The panel as getconfigureview builds it: the window, the two pages' view
// trees with their frames, resizing modes, flags and settings, the screen
// items, and the lists' registration with the engine.

#include "tests/engine/panel/PanelTest.h"

#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextView.h"

namespace {

// Views with this mode keep their size and their distance to the parent's left and top edges when
// the window is resized. The boxes, scroll views, lists and info buttons are all compared with it.
constexpr uint32 kTL = B_FOLLOW_LEFT | B_FOLLOW_TOP;
// This mask and the three below are compared for equality with Flags(), so a view that gains an
// extra flag fails just as one that lacks a flag does.
constexpr uint32 kTabFlags =
    B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr uint32 kBoxFlags = B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS;
constexpr uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr uint32 kButtonFlags = B_WILL_DRAW | B_NAVIGABLE;

// Walks the engine's linked handler nodes and compares addresses, so a handler counts as
// registered only if that very object is in the list. An empty list skips the loop and gives
// false.
bool registered(FFTVisual* engine, BHandler* handler) {
    for (const handler_node* node = FFTVisualInspector::Handlers(engine); node; node = node->next) {
        if (node->handler == handler)
            return true;
    }
    return false;
}

// Takes null as well, so that a failure message can be built for a view that was not found.
std::string name_of(const BView* view) {
    return view ? view->Name() : "(none)";
}

} // namespace

TEST_F(PanelTest, WithoutAnEngineNothingOpens) {
    // The ops pointer has to be fetched before Destroy(), because the call under test comes after
    // the engine is gone.
    visual_ops_host* ops = Host().Ops();
    Host().Destroy();
    EXPECT_EQ(ops->configure(nullptr), nullptr);
    // A window could still be on its way when configure returns, so the count is taken once
    // everything is idle.
    ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    EXPECT_EQ(count_windows(Robot(), kPanelTitle), 0);
}

TEST_F(PanelTest, OpensTheWindowWithTheDependantPageInFront) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    Locked(panel, [&] {
        EXPECT_STREQ(panel->Title(), "FFT Configure");
        // A BRect's width is right minus left: 540 - 100 = 440 and 300 - 100 = 200. The tab view's
        // frame below, (0, 0, 440, 200), therefore fills the window exactly.
        EXPECT_EQ(panel->Frame(), BRect(100, 100, 540, 300));
        EXPECT_EQ(panel->Type(), B_TITLED_WINDOW);
        EXPECT_EQ(panel->Flags(), 0u);
        ASSERT_EQ(panel->CountChildren(), 1);
        BTabView* tabs = dynamic_cast<BTabView*>(panel->ChildAt(0));
        ASSERT_NE(tabs, nullptr);
        EXPECT_STREQ(tabs->Name(), "FFT Plugin Control");
        EXPECT_EQ(tabs->Frame(), BRect(0, 0, 440, 200));
        EXPECT_EQ(tabs->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
        EXPECT_EQ(tabs->Flags(), kTabFlags);
        EXPECT_EQ(tabs->TabWidth(), B_WIDTH_AS_USUAL);
        ASSERT_EQ(tabs->CountTabs(), 2);
        EXPECT_STREQ(tabs->TabAt(0)->Label(), "Dependant");
        EXPECT_STREQ(tabs->TabAt(1)->Label(), "Independant");
        EXPECT_EQ(tabs->Selection(), 0);
        // Only the page in front is in the window.
        EXPECT_NE(panel->FindView("Dependant"), nullptr);
        EXPECT_EQ(panel->FindView("Independant"), nullptr);
    });
}

// Rows 2 to 15 of the tree, on each page, found from the page by name or by
// their place, with the frames they were made with.
TEST_F(PanelTest, BothPagesHoldTheSameTreeApartFromTheActiveLabel) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    struct PageCase {
        const char* page;
        int32 chain;
        bool screens;
    };
    // Chain 0 goes with the page that has a screen menu. The other page's lists carry chain -1 and
    // get no screen items.
    for (const PageCase& c : {PageCase{"Dependant", 0, true}, PageCase{"Independant", -1, false}}) {
        SCOPED_TRACE(c.page);
        // The page must be shown before the lookups below, since FindView on the window does not
        // reach a page whose tab is not selected.
        ShowPage(panel, c.page);
        // A failing ASSERT in here returns from the lambda, not from the test, so the loop still
        // goes on to the next page.
        Locked(panel, [&] {
            BTabView* tabs = static_cast<BTabView*>(panel->FindView("FFT Plugin Control"));
            BView* page = panel->FindView(c.page);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Parent(), tabs->ContainerView());
            // The page leaves 16 units on each side of the 440 by 200 tab view: 440 - 16 = 424 and
            // 200 - 16 = 184.
            EXPECT_EQ(page->Frame(), BRect(16, 16, 424, 184));
            EXPECT_EQ(page->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
            EXPECT_EQ(page->Flags(), uint32(B_FRAME_EVENTS));
            EXPECT_EQ(page->ViewColor(), tabs->ViewColor());
            // The ChildAt calls below use indices 0 to 2 and rely on this count.
            ASSERT_EQ(page->CountChildren(), 3);

            // Available, Active and info box, in that order.
            const BRect boxFrames[] = {BRect(0, 0, 120, 140), BRect(130, 0, 250, 140),
                                       BRect(260, 0, 400, 140)};
            for (int32 i = 0; i < 3; i++) {
                // The dynamic_cast proves the type here, which is what allows the plain
                // static_casts to BBox after the loop.
                BBox* box = dynamic_cast<BBox*>(page->ChildAt(i));
                ASSERT_NE(box, nullptr) << i;
                EXPECT_EQ(box->Frame(), boxFrames[i]) << i;
                EXPECT_EQ(box->ResizingMode(), kTL) << i;
                EXPECT_EQ(box->Flags(), kBoxFlags) << i;
                EXPECT_EQ(box->Border(), B_FANCY_BORDER) << i;
            }
            BBox* available = static_cast<BBox*>(page->ChildAt(0));
            BBox* active = static_cast<BBox*>(page->ChildAt(1));
            // The Active box's label is left for later, because it is a view on one page and a
            // text on the other.
            EXPECT_STREQ(available->Label(), "Available");
            EXPECT_STREQ(available->Name(), "");
            EXPECT_STREQ(active->Name(), "");
            EXPECT_STREQ(page->ChildAt(2)->Name(), "Plugin Info");

            // Each list in a scroll view "Plugins" fitted around it, in its box.
            for (BBox* box : {available, active}) {
                const bool isActive = box == active;
                ListGetView* list =
                    static_cast<ListGetView*>(panel->FindView(isActive ? "Active" : "Available"));
                ASSERT_NE(list, nullptr);
                // A BScrollView takes its target as a child, so the list's parent is the scroll
                // view and the box is one level further up.
                BScrollView* scroll = dynamic_cast<BScrollView*>(list->Parent());
                ASSERT_NE(scroll, nullptr);
                EXPECT_STREQ(scroll->Name(), "Plugins");
                EXPECT_EQ(scroll->Parent(), box);
                EXPECT_EQ(scroll->ResizingMode(), kTL);
                EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
                EXPECT_EQ(scroll->ScrollBar(B_VERTICAL), nullptr);
                EXPECT_EQ(scroll->Border(), B_FANCY_BORDER);
                // The list's frame is in the scroll view's coordinates, so it is converted to the
                // box's before comparing. In the 120 by 140 box this leaves 8 units at the left,
                // right and bottom (120 - 112, 140 - 132) and 20 at the top for the label.
                EXPECT_EQ(scroll->ConvertToParent(list->Frame()), BRect(8, 20, 112, 132));
                EXPECT_EQ(list->ResizingMode(), kTL);
                EXPECT_EQ(list->Flags(), kListFlags);
                EXPECT_EQ(list->ListType(), B_SINGLE_SELECTION_LIST);
                EXPECT_EQ(list->fChain, c.chain);
                EXPECT_EQ(list->fActive, isActive);
                // Of the four lists seen over both passes, just the Active one on the page with
                // screens may have its slots filled. In the other three every slot must be null.
                for (int32 n = 0; n < kCellCount; n++)
                    EXPECT_EQ(list->fScreenItems[n] != nullptr, isActive && c.screens) << n;
            }

            if (c.screens) {
                BMenuBar* bar = dynamic_cast<BMenuBar*>(active->LabelView());
                ASSERT_NE(bar, nullptr);
                EXPECT_STREQ(bar->Name(), "Screen 1");
                EXPECT_EQ(bar->Parent(), active);
                // Bounds gives the size without the position, so where the box places its label
                // view is not checked here.
                EXPECT_EQ(bar->Bounds(), BRect(0, 0, 64, 14));
                EXPECT_EQ(bar->ResizingMode(), uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP));
                EXPECT_EQ(bar->Layout(), B_ITEMS_IN_ROW);
                // GetFont copies into this object, which is used again for the pop-up: size 10 for
                // the bar, 8 for the menu.
                BFont font;
                bar->GetFont(&font);
                EXPECT_EQ(font.Size(), 10);
                ASSERT_EQ(bar->CountItems(), 1);
                EXPECT_STREQ(bar->ItemAt(0)->Label(), "Screen 1");
                BPopUpMenu* popUp = dynamic_cast<BPopUpMenu*>(bar->SubmenuAt(0));
                ASSERT_NE(popUp, nullptr);
                EXPECT_STREQ(popUp->Name(), "Screen 1");
                EXPECT_TRUE(popUp->IsRadioMode());
                // In this mode the bar's item takes its label from the marked entry. Nothing is
                // marked yet, so the bar still reads "Screen 1".
                EXPECT_TRUE(popUp->IsLabelFromMarked());
                EXPECT_EQ(popUp->Layout(), B_ITEMS_IN_COLUMN);
                popUp->GetFont(&font);
                EXPECT_EQ(font.Size(), 8);
            } else {
                EXPECT_EQ(active->LabelView(), nullptr);
                EXPECT_STREQ(active->Label(), "Active");
            }

            BBox* info = static_cast<BBox*>(page->ChildAt(2));
            EXPECT_STREQ(info->Label(), "Plugin Info");
            // The children are then taken by place: the two buttons at 0 and 1, the text view at
            // 2.
            ASSERT_EQ(info->CountChildren(), 3);
            struct ButtonCase {
                const char* name;
                const char* label;
                BRect frame;
            };
            const ButtonCase buttons[] = {{"About", "About...", BRect(4, 110, 60, 136)},
                                          {"Configure", "Configure...", BRect(60, 110, 134, 136)}};
            for (int32 i = 0; i < 2; i++) {
                BButton* button = dynamic_cast<BButton*>(info->ChildAt(i));
                ASSERT_NE(button, nullptr) << i;
                EXPECT_STREQ(button->Name(), buttons[i].name);
                EXPECT_STREQ(button->Label(), buttons[i].label);
                EXPECT_EQ(button->Frame(), buttons[i].frame);
                EXPECT_EQ(button->ResizingMode(), kTL);
                EXPECT_EQ(button->Flags(), kButtonFlags);
                EXPECT_FALSE(button->IsEnabled()) << "disabled until a row is selected";
            }
            BTextView* text = dynamic_cast<BTextView*>(info->ChildAt(2));
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text->Name(), "Box View");
            EXPECT_EQ(text->Frame(), BRect(15, 15, 125, 101));
            // The text rectangle is in the text view's own coordinates and has the size of its
            // frame: 125 - 15 = 110 and 101 - 15 = 86.
            EXPECT_EQ(text->TextRect(), BRect(0, 0, 110, 86));
            EXPECT_EQ(text->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
            EXPECT_EQ(text->Flags(), uint32(B_WILL_DRAW));
            EXPECT_FALSE(text->IsEditable());
            EXPECT_EQ(text->ViewColor(), info->ViewColor());
            EXPECT_STREQ(text->Text(), "");
        });
    }
}

// One Available row per loaded plug-in, in the engine's order, marked as
// available; the same on both pages.
TEST_F(PanelTest, AvailableListsShowEveryPluginInTheEnginesOrder) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> names;
    for (int32 i = 0; i < Host().GetPluginCount(); i++)
        names.push_back(Host().GetPlugin(i)->name);
    // Fixes the number of loaded plug-ins, so that the comparisons below cannot pass on two empty
    // lists. The panel's test image supplies three of the five.
    ASSERT_EQ(names.size(), 5u);
    for (const char* page : {"Dependant", "Independant"}) {
        SCOPED_TRACE(page);
        ShowPage(panel, page);
        EXPECT_EQ(Rows(panel, "Available"), names);
        for (int32 i = 0; i < int32(names.size()); i++) {
            SubscriberItem* row = Row(panel, "Available", i);
            ASSERT_NE(row, nullptr);
            // Compares pointers: the row must refer to the engine's own descriptor, not to a copy
            // with the same name.
            EXPECT_EQ(row->fDescriptor, Host().GetPlugin(i));
            // An available row stands for a plug-in and not for a place in a chain, so both chain
            // and position are -1.
            EXPECT_EQ(row->fChain, -1);
            EXPECT_EQ(row->fPosition, -1);
            EXPECT_EQ(row->OutlineLevel(), 0u);
            EXPECT_TRUE(row->IsExpanded());
        }
        EXPECT_TRUE(Rows(panel, "Active").empty());
    }
}

TEST_F(PanelTest, TheScreenPopUpHoldsSixtyFourItemsForTheDependantActiveList) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    Locked(panel, [&] {
        ListGetView* active = static_cast<ListGetView*>(panel->FindView("Active"));
        BMenuBar* bar = static_cast<BMenuBar*>(panel->FindView("Screen 1"));
        ASSERT_NE(bar, nullptr);
        BMenu* popUp = bar->SubmenuAt(0);
        ASSERT_EQ(popUp->CountItems(), 64);
        // Labels count from 1, while menu places, array slots and message values count from 0. For
        // n = 64 the label is "Screen 64" and the item, slot and number are 63.
        for (int32 n = 1; n <= 64; n++) {
            SCOPED_TRACE(n);
            BMenuItem* item = popUp->ItemAt(n - 1);
            EXPECT_EQ(item->Label(), "Screen " + std::to_string(n));
            EXPECT_EQ(active->fScreenItems[n - 1], item);
            ASSERT_NE(item->Message(), nullptr);
            EXPECT_EQ(item->Message()->what, 0u);
            // Starts at a value that no item carries, so a missing field cannot pass for screen 0.
            int32 screen = -1;
            EXPECT_EQ(item->Message()->FindInt32("Screen Number", &screen), B_OK);
            EXPECT_EQ(screen, n - 1);
            // Starts at 1 so that the later check for 0 shows that Shortcut really wrote to it.
            uint32 modifiers = 1;
            EXPECT_EQ(item->Shortcut(&modifiers), 0);
            EXPECT_EQ(modifiers, 0u);
            // Choosing an item sends its message to the Active list itself, not to the window.
            EXPECT_EQ(item->Target(), active);
            EXPECT_FALSE(item->IsMarked());
        }
    });
}

// Each panel registers its two Active lists once, and only them.
TEST_F(PanelTest, TwoPanelsRegisterFourActiveLists) {
    BWindow* first = OpenPanel();
    ASSERT_NE(first, nullptr);
    // The window is looked up by title, so this has to happen while just one panel exists. The
    // second opens at y 100 to 300, clear of the first one's new top at 360.
    ASSERT_EQ(Robot().MoveWindow(kPanelTitle, 100, 360), B_OK);
    BWindow* second = OpenPanel();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    std::vector<ListGetView*> actives;
    for (BWindow* panel : {first, second}) {
        for (const char* page : {"Dependant", "Independant"}) {
            ShowPage(panel, page);
            // A list can be looked up only while its page is shown, so the pointers are gathered
            // here, and the check after the loops needs no page switch.
            actives.push_back(List(panel, "Active"));
            EXPECT_FALSE(registered(Engine(), List(panel, "Available"))) << page;
        }
    }
    int32 handlers = 0;
    for (const handler_node* node = FFTVisualInspector::Handlers(Engine()); node; node = node->next)
        handlers++;
    // Four nodes in all, together with each of the four different lists being found below, means
    // that none is registered twice and nothing else is registered.
    EXPECT_EQ(handlers, 4);
    for (ListGetView* list : actives)
        EXPECT_TRUE(registered(Engine(), list)) << name_of(list);
}

class EmptyPanelTest : public PanelTest {
protected:
    // With no image to load, the engine runs without plug-ins while the rest of the fixture stays
    // the same.
    std::vector<std::string> Images() override { return {}; }
};

TEST_F(EmptyPanelTest, WithoutPluginsThePanelIsBuiltAllTheSame) {
    BWindow* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    for (const char* page : {"Dependant", "Independant"}) {
        ShowPage(panel, page);
        EXPECT_TRUE(Rows(panel, "Available").empty()) << page;
        EXPECT_TRUE(Rows(panel, "Active").empty()) << page;
        // The list view has to exist even with no rows to show.
        EXPECT_NE(List(panel, "Active"), nullptr) << page;
    }
}
