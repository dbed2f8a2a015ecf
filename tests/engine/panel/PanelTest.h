// The fixture of the control panel's tests: the engine as a host loads it, with
// bivane, flarion and the panel's test plug-ins in "FFT Plugins", and the user
// interface driven through automation on the headless window server.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ListGetView.h"
#include "engine/SubscriberItem.h"
#include "platform/automation/Automation.h"
#include "platform/interface/Window.h"
#include "tests/engine/EngineHost.h"

constexpr const char* kPanelTitle = "FFT Configure";

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Destroys the engine, which closes every panel and settings window, and
    // checks that nothing outlived it.
    void TearDown() override;

    // Which images "FFT Plugins" holds; the default is all of them.
    virtual std::vector<std::string> Images();

    EngineHost& Host() { return *fHost; }
    FFTVisual* Engine() { return fHost->Engine(); }
    Automation& Robot() { return fRobot; }
    plugin_descriptor* Plugin(const char* id) { return fHost->Plugin(id); }

    // Asks the engine for its configuration view as the host does; the new
    // panel window (frontmost of that title), or null.
    BWindow* OpenPanel();

    // Runs `body` with `window` locked; fails the test when it cannot be locked.
    void Locked(BWindow* window, const std::function<void()>& body);

    // The list named "Available" or "Active" on the shown page of `window`.
    ListGetView* List(BWindow* window, const char* name);
    std::vector<std::string> Rows(BWindow* window, const char* list);
    int32 RowIndex(BWindow* window, const char* list, const char* text);
    SubscriberItem* Row(BWindow* window, const char* list, int32 index);
    // Screen point in the middle of a row.
    BPoint RowPoint(BWindow* window, const char* list, int32 index);
    void ClickRow(BWindow* window, const char* list, const char* text);
    // Presses on the row and drags it onto the middle of the list `target` of
    // `targetWindow` (the same window when null).
    void DragRow(BWindow* window, const char* list, const char* text, const char* target,
                 BWindow* targetWindow = nullptr);
    // Clicks the tab of that page.
    void ShowPage(BWindow* window, const char* page);
    // Shows the other page and this one again, which rebuilds the shown
    // Active list from the engine. (A cell add posts its notice before it
    // links the entry in, so a notice alone may come too early to show it.)
    void Refresh(BWindow* window);
    // The name of the page in front.
    std::string FrontPage(BWindow* window);
    // Chooses "Screen N" in the "Dependant" page's pop-up.
    void ChooseScreen(BWindow* window, int32 screen);
    // Clicks the button of the info box by name ("About" or "Configure").
    void ClickButton(BWindow* window, const char* name);

    // The descriptors of a chain of the engine, head first.
    std::vector<plugin_descriptor*> Chain(int32 chain);

    std::unique_ptr<EngineHost> fHost;
    Automation fRobot;
};

// Shown windows of that title.
int32 count_windows(Automation& robot, const char* title);

// So that failures print rectangles and points.
void PrintTo(const BRect& rect, std::ostream* out);
void PrintTo(const BPoint& point, std::ostream* out);
