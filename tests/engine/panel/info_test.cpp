// The "Plugin Info" box and its buttons: what a selection shows and arms, the
// about function and the settings windows that "Configure..." opens.

#include "tests/engine/panel/PanelTest.h"

#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextView.h"
#include "platform/kernel/image.h"

namespace {

struct InfoState {
    std::string label;
    std::string text;
    bool about = false;
    bool configure = false;
    bool operator==(const InfoState&) const = default;
};

void PrintTo(const InfoState& state, std::ostream* out) {
    *out << "{\"" << state.label << "\", \"" << state.text << "\", about " << state.about << ", configure "
         << state.configure << "}";
}

constexpr char kCredit[] = "Panel test plug-in.\nNo contact.\n";

class InfoTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        fPanel = OpenPanel();
        ASSERT_NE(fPanel, nullptr);
    }

    InfoState Info() {
        InfoState state;
        Locked(fPanel, [&] {
            BBox* box = static_cast<BBox*>(fPanel->FindView("Plugin Info"));
            state.label = box->Label() ? box->Label() : "";
            state.text = static_cast<BTextView*>(box->FindView("Box View"))->Text();
            state.about = static_cast<BButton*>(box->FindView("About"))->IsEnabled();
            state.configure = static_cast<BButton*>(box->FindView("Configure"))->IsEnabled();
        });
        return state;
    }

    // The number of calls of panel-info's about function so far.
    int32 AboutCalls() {
        const image_id image = load_add_on((plugin_folder::Path() + "/panel").c_str());
        void* counter = nullptr;
        EXPECT_EQ(get_image_symbol(image, "panel_test_about_calls", B_SYMBOL_TYPE_TEXT, &counter), B_OK);
        const int32 calls = counter ? reinterpret_cast<int32 (*)()>(counter)() : -1;
        unload_add_on(image);
        return calls;
    }

    // Adds to chain 0 and shows the chain in the Active list.
    void FillCell(std::initializer_list<const char*> ids) {
        for (const char* id : ids)
            ASSERT_TRUE(Host().AddSubscriber(Plugin(id), 0, 99));
        Refresh(fPanel);
        ASSERT_EQ(Rows(fPanel, "Active").size(), ids.size());
    }

    BWindow* fPanel = nullptr;
};

} // namespace

TEST_F(InfoTest, AnAvailableRowShowsItsPluginAndArmsWhatItOffers) {
    struct Case {
        const char* row;
        InfoState shown;
    };
    const Case cases[] = {
        {"Bivane", {"Bivane", Plugin("fft-vivodadidid")->about_text, true, false}},
        {"Panel Info", {"Panel Info", kCredit, true, true}},
        {"Panel Quiet", {"Panel Quiet", kCredit, false, false}},
        {"Flarion", {"Flarion", Plugin("fft-flarion")->about_text, true, false}},
    };
    for (const Case& c : cases) {
        ClickRow(fPanel, "Available", c.row);
        EXPECT_EQ(Info(), c.shown) << c.row;
    }
}

// On an Active list "Configure..." follows the instance's table, not the
// descriptor: bivane's instances have a settings view, its descriptor none.
TEST_F(InfoTest, AnActiveRowArmsConfigureWhenItsInstanceHasSettings) {
    FillCell({"fft-vivodadidid", "panel-quiet", "panel-info"});
    const InfoState expected[] = {
        {"Bivane", Plugin("fft-vivodadidid")->about_text, true, true},
        {"Panel Quiet", kCredit, false, false},
        {"Panel Info", kCredit, true, true},
    };
    for (const InfoState& shown : expected) {
        ClickRow(fPanel, "Active", shown.label.c_str());
        EXPECT_EQ(Info(), shown);
    }
}

TEST_F(InfoTest, ARowWithoutCreditTextChangesOnlyTheLabel) {
    ClickRow(fPanel, "Available", "Panel Info");
    ClickRow(fPanel, "Available", "Panel Plain");
    EXPECT_EQ(Info(), (InfoState{"Panel Plain", kCredit, true, true}));
    // The buttons still stand for the row that armed them.
    const int32 before = AboutCalls();
    ClickButton(fPanel, "About");
    EXPECT_EQ(AboutCalls(), before + 1);
}

TEST_F(InfoTest, ClearingTheSelectionDisarmsTheButtonsAndKeepsTheText) {
    ClickRow(fPanel, "Available", "Panel Info");
    BPoint below;
    Locked(fPanel, [&] {
        ListGetView* list = static_cast<ListGetView*>(fPanel->FindView("Available"));
        below = list->ConvertToScreen(BPoint(list->Bounds().Width() / 2, list->Bounds().bottom - 2));
    });
    ASSERT_EQ(Robot().Click(below), B_OK);
    EXPECT_EQ(Info(), (InfoState{"Plugin Info", kCredit, false, false}));
}

TEST_F(InfoTest, AboutCallsTheDescriptorsAboutFunction) {
    const int32 before = AboutCalls();
    ClickRow(fPanel, "Available", "Panel Info");
    ClickButton(fPanel, "About");
    EXPECT_EQ(AboutCalls(), before + 1);
    // From an Active row too.
    FillCell({"panel-info"});
    ClickRow(fPanel, "Active", "Panel Info");
    ClickButton(fPanel, "About");
    EXPECT_EQ(AboutCalls(), before + 2);
}

// Each page has its own box; a selection on the shown page fills that one.
TEST_F(InfoTest, EachPageFillsItsOwnInfoBox) {
    ClickRow(fPanel, "Available", "Bivane");
    ShowPage(fPanel, "Independant");
    EXPECT_EQ(Info(), (InfoState{"Plugin Info", "", false, false}));
    ClickRow(fPanel, "Available", "Panel Quiet");
    EXPECT_EQ(Info().label, "Panel Quiet");
    ShowPage(fPanel, "Dependant");
    EXPECT_EQ(Info().label, "Bivane");
}

TEST_F(InfoTest, ConfigureOnAnActiveBivaneOpensItsSettingsWindowOnce) {
    FillCell({"fft-vivodadidid"});
    ClickRow(fPanel, "Active", "Bivane");
    ClickButton(fPanel, "Configure");
    BWindow* settings = Robot().FindWindow("Bivane");
    ASSERT_NE(settings, nullptr);
    Locked(settings, [&] {
        EXPECT_EQ(settings->Frame(), BRect(200, 200, 480, 340));
        EXPECT_EQ(settings->Type(), B_TITLED_WINDOW);
        EXPECT_EQ(settings->Flags(), uint32(B_NOT_CLOSABLE));
        ASSERT_EQ(settings->CountChildren(), 1);
        EXPECT_STREQ(settings->ChildAt(0)->Name(), "Configuration");
    });

    // With the panel in front, a second request gives no second window and
    // brings the first one back to the front.
    ASSERT_EQ(Robot().Front(kPanelTitle), B_OK);
    Locked(settings, [&] { ASSERT_FALSE(settings->IsFront()); });
    ClickButton(fPanel, "Configure");
    EXPECT_EQ(count_windows(Robot(), "Bivane"), 1);
    EXPECT_EQ(Robot().FindWindow("Bivane"), settings);
    Locked(settings, [&] { EXPECT_TRUE(settings->IsFront()); });
}

// Without an instance the descriptor's own view is asked for, again on every
// request; an Active row of the same plug-in asks its instance.
TEST_F(InfoTest, ConfigureOpensTheViewItIsGivenAtTheSameCorner) {
    ClickRow(fPanel, "Available", "Panel Info");
    ClickButton(fPanel, "Configure");
    ClickButton(fPanel, "Configure");
    FillCell({"panel-info"});
    ClickRow(fPanel, "Active", "Panel Info");
    ClickButton(fPanel, "Configure");
    ASSERT_EQ(count_windows(Robot(), "Panel Info"), 3);

    std::vector<std::string> views;
    while (BWindow* window = Robot().FindWindow("Panel Info")) {
        ASSERT_TRUE(window->Lock());
        BView* view = window->ChildAt(0);
        views.push_back(view->Name());
        BRect frame = view->Bounds();
        frame.OffsetTo(200, 200);
        EXPECT_EQ(window->Frame(), frame) << view->Name();
        EXPECT_EQ(window->Flags(), uint32(B_NOT_CLOSABLE));
        // Nobody else closes these: they belong to no instance.
        window->Quit();
        ASSERT_EQ(Robot().WaitForIdle(), B_OK);
    }
    std::sort(views.begin(), views.end());
    EXPECT_EQ(views, (std::vector<std::string>{"Panel Instance Settings", "Panel Plugin Settings",
                                               "Panel Plugin Settings"}));
}
