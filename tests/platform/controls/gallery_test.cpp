// A window showing every control, as the documentation's picture shows it.
// The picture is written where VX_CONTROLS_SHOT says (by default into the
// working directory); the checks are on its structure, since fonts decide
// the exact pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/PngWriter.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/ListView.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/TabView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

// Builds the whole window in SetUp, so the test itself only has to show it, open a menu and save
// the picture. The list rows are kept in fItems because the list view does not delete them.
class GalleryTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Frame edges are inclusive, so a width of 619 and a height of 379 give 620 by 380 pixels.
        Locked([&] { fWindow->ResizeTo(619, 379); });
        Build();
    }
    void TearDown() override {
        ControlTest::TearDown();
        // The rows are deleted after the base class has quit the window, because the list view
        // holds plain pointers to them until then.
        for (BListItem* item : fItems)
            delete item;
    }

    void Build();

    std::vector<BListItem*> fItems;
    BTabView* fTabs = nullptr;
};

void GalleryTest::Build() {
    // The background takes the new size before the tab view is laid over it, so both cover the
    // same 620 by 380 pixels.
    fBackground->ResizeTo(619, 379);
    fTabs = Add(new BTabView(BRect(0, 0, 619, 379), "gallery tabs"));
    BRect page = fTabs->ContainerView()->Bounds();
    // The view's name becomes the label of its tab when it is added below, so renaming it changes
    // the picture.
    auto* controls = new BView(page.InsetByCopy(8, 8), "Controls", B_FOLLOW_ALL, B_FRAME_EVENTS);
    controls->SetViewColor(fTabs->ViewColor());
    auto* second = new BView(page.InsetByCopy(8, 8), "Second page", B_FOLLOW_ALL, B_FRAME_EVENTS);
    second->SetViewColor(fTabs->ViewColor());

    // Left column: a box with a list, and one with buttons.
    auto* listBox = new BBox(BRect(0, 0, 150, 170));
    listBox->SetLabel("Available");
    auto* list = new BListView(BRect(8, 20, 126, 158), "Available");
    for (const char* name :
         {"bivane", "flarion", "Scope", "Strobe", "Spectrum", "Bars", "Waves", "Rings", "Fire", "Stars"}) {
        fItems.push_back(new BStringItem(name));
        list->AddItem(fItems.back());
    }
    // Indexes start at 0, so this selects "flarion", the second row.
    list->Select(1);
    // The list ends at x = 126 in a box 150 wide, which leaves room at its right for the vertical
    // scroll bar.
    listBox->AddChild(new BScrollView("Plugins", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));
    controls->AddChild(listBox);

    auto* buttons = new BBox(BRect(0, 180, 150, 300), "Plugin Info");
    buttons->SetLabel("Plugin Info");
    buttons->AddChild(new BButton(BRect(10, 88, 66, 114), "About", "About...", new BMessage(1)));
    auto* configure = new BButton(BRect(70, 88, 144, 114), "Configure", "Configure...", new BMessage(2));
    // Shows the disabled look next to the enabled "About..." button.
    configure->SetEnabled(false);
    buttons->AddChild(configure);
    // The second rectangle is in the view's own coordinates and matches its size: 140 - 10 = 130
    // across and 82 - 20 = 62 down.
    auto* info =
        new BTextView(BRect(10, 20, 140, 82), "Box View", BRect(0, 0, 130, 62), B_FOLLOW_ALL, B_WILL_DRAW);
    // With the box's colour behind it and editing turned off, the text reads as a label instead of
    // a field.
    info->SetViewColor(buttons->ViewColor());
    info->MakeEditable(false);
    info->SetText("Two scopes side by side, one for each channel, drawn in the colour you pick.");
    buttons->AddChild(info);
    controls->AddChild(buttons);

    // Right column: a box with a menu bar as its label, text controls, colour.
    auto* settings = new BBox(BRect(160, 0, 596, 300));
    // The last argument turns off resizing to fit, so the bar keeps its 64 by 14 frame whatever
    // label it shows.
    auto* bar = new BMenuBar(BRect(0, 0, 64, 14), "Screen 1", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                             B_ITEMS_IN_ROW, false);
    auto* popup = new BPopUpMenu("Screen 1");
    BFont small;
    // GetFont fills a local copy, so the new size takes effect only once SetFont hands it back.
    popup->GetFont(&small);
    small.SetSize(8);
    popup->SetFont(&small);
    for (int32 n = 1; n <= 64; n++) {
        auto* message = new BMessage(0);
        // Labels count from 1 and the numbers sent from 0: "Screen 1" carries 0 and "Screen 64"
        // carries 63.
        message->AddInt32("Screen Number", n - 1);
        popup->AddItem(new BMenuItem(("Screen " + std::to_string(n)).c_str(), message));
    }
    BFont barFont;
    bar->GetFont(&barFont);
    barFont.SetSize(10);
    bar->SetFont(&barFont);
    bar->AddItem(popup);
    settings->SetLabel(bar);

    auto* songs = new BTextControl(BRect(10, 24, 180, 44), "File Change", "# of songs", "0", nullptr);
    auto* time = new BTextControl(BRect(10, 48, 180, 68), "Time", "Milliseconds", "1500", nullptr);
    // Fields in one column, as a form lines them up.
    float divider = std::max(songs->Divider(), time->Divider());
    songs->SetDivider(divider);
    time->SetDivider(divider);
    settings->AddChild(songs);
    settings->AddChild(time);
    auto* splitMenu = new BPopUpMenu("Split");
    for (const char* label : {"1 cell", "4 cells", "16 cells", "64 cells"})
        splitMenu->AddItem(new BMenuItem(label, new BMessage(3)));
    // The marked item, "4 cells" here, supplies the label the closed menu field shows.
    splitMenu->ItemAt(1)->SetMarked(true);
    settings->AddChild(new BMenuField(BRect(250, 24, 420, 44), "split", "Split", splitMenu));
    auto* color = new BColorControl(BPoint(10, 78), B_CELLS_32x8, 0, "Color Box", new BMessage(4));
    color->SetValue(make_color(255, 102, 0));
    settings->AddChild(color);
    // The text rectangle leaves a margin of 4 on each side: the view is 410 by 110 and the text
    // runs from 4 to 406 and from 4 to 106.
    auto* text = new BTextView(BRect(10, 140, 420, 250), "notes", BRect(4, 4, 406, 106), B_FOLLOW_ALL);
    text->SetText("An editable text view. Lines wrap between words at the width of the text rectangle, "
                  "and break at every new line.\nType here: the caret follows.");
    settings->AddChild(
        new BScrollView("notes scroller", text, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, false));
    settings->AddChild(new BButton(BRect(340, 262, 420, 288), "Apply", "Apply", new BMessage(5)));
    controls->AddChild(settings);

    fTabs->AddTab(controls);
    fTabs->AddTab(second);
}

// The screen's pixels inside `area`, as a PNG.
status_t write_screen_part(Automation& automation, BRect area, const char* path) {
    std::vector<uint8> rgb;
    int32 width, height;
    if (status_t status = automation.ReadScreen(&rgb, &width, &height); status != B_OK)
        return status;
    // The caller adds a margin that may reach past the screen's edge. Without this cut, a left
    // edge of -3 would make the row copy below read from the wrong place.
    area = area & BRect(0, 0, width - 1, height - 1);
    int32 left = int32(area.left), top = int32(area.top);
    // Both edges belong to the rectangle, so 0 to 9 is ten pixels, one more than Width() says.
    int32 w = int32(area.Width()) + 1, h = int32(area.Height()) + 1;
    std::vector<uint8> part(size_t(w) * h * 3);
    // Copies row by row, as the two buffers have rows of different length. On a screen 800 wide
    // with left = 92 and top = 70, row 2 starts at (72 * 800 + 92) * 3 = 173076 in the source.
    for (int32 y = 0; y < h; y++)
        std::memcpy(&part[size_t(y) * w * 3], &rgb[(size_t(top + y) * width + left) * 3], size_t(w) * 3);
    return write_png_rgb24(path, part.data(), w, h);
}

TEST_F(GalleryTest, Picture) {
    Show();
    BWindow* window = fAutomation.FindWindow("Controls");
    ASSERT_NE(window, nullptr);
    BView* notes = fAutomation.FindView(window, "notes");
    ASSERT_NE(notes, nullptr);
    // The click gives the text view the focus. It has to come before the menu is opened, since a
    // click elsewhere closes an open menu.
    ASSERT_EQ(fAutomation.ClickView(notes), B_OK);
    // Open the split menu, as a user looking at it would.
    BView* split = fAutomation.FindViewByLabel(window, "Split");
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(fAutomation.ClickView(split), B_OK);
    // The menu opens in a window of its own, titled with the pop-up menu's name. It stays open
    // until the picture is taken.
    BWindow* menu = fAutomation.FindWindow("Split");
    ASSERT_NE(menu, nullptr);

    // The union takes in the window's tab, its border and the menu, which is a separate window and
    // may hang over the edge.
    BRect area =
        fAutomation.TabFrame(window) | fAutomation.BorderFrame(window) | fAutomation.BorderFrame(menu);
    const char* path = std::getenv("VX_CONTROLS_SHOT");
    // A negative inset grows the area, here by 8 pixels of desktop on each side.
    ASSERT_EQ(write_screen_part(fAutomation, area.InsetByCopy(-8, -8),
                                path != nullptr ? path : "platform-controls.png"),
              B_OK);
}

} // namespace
