#include "plugins/shell/SettingsView.h"

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>

#include "platform/interface/Button.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/TextControl.h"
#include "plugins/shell/PluginWindow.h"
#include "plugins/shell/limit_text.h"

namespace {

constexpr BRect kViewFrame(0, 0, 280, 140);
constexpr BRect kSongsFrame(5, 5, 175, 25);
constexpr BRect kTimeFrame(5, 25, 175, 45);
constexpr BPoint kColorCorner(5, 50);
constexpr BRect kApplyFrame(100, 110, 150, 135);
constexpr uint32 kTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr char kSongsName[] = "File Change";
constexpr char kTimeName[] = "Time";

BTextControl* make_number_field(BRect frame, const char* name, const char* label, int32 value) {
    char text[32];
    snprintf(text, sizeof text, "%d", int(value));
    return new BTextControl(frame, name, label, text, nullptr, kTopLeft, kControlFlags);
}

int32 read_limit(BView* view, const char* name) {
    BTextControl* field = dynamic_cast<BTextControl*>(view->FindView(name));
    return shell::ParseLimit(field ? field->Text() : nullptr);
}

// The colour control's value is read under the settings window's lock, and only
// from the open view's own control.
void take_color(PluginWindow* window, BMessage* message) {
    void* control = nullptr;
    if (message->FindPointer(VX_COLOR_BOX_FIELD, &control) != B_OK || !control || !window->fConfigView)
        return;
    BWindow* settings = window->fConfigView->Window();
    if (!settings || !settings->Lock())
        return;
    if (BColorControl* colors =
            dynamic_cast<BColorControl*>(window->fConfigView->FindView(VX_COLOR_BOX_FIELD));
        colors && colors == control)
        window->fColor = uint32(colors->Value());
    settings->Unlock();
}

// Only the open view is applied: a second "Apply" already queued names a view
// that is gone.
void apply(PluginWindow* window, BMessage* message) {
    void* pointer = nullptr;
    if (message->FindPointer(VX_CONFIG_VIEW_FIELD, &pointer) != B_OK || !pointer ||
        pointer != window->fConfigView)
        return;
    BView* view = window->fConfigView;
    BWindow* settings = view->Window();
    if (!settings || !settings->Lock())
        return;

    const int32 songs = read_limit(view, kSongsName);
    if (songs != window->fSongLimit)
        window->fSongCount = 0;
    window->fSongLimit = songs;
    const int64 time = read_limit(view, kTimeName);
    if (time != window->fTimeLimit)
        window->fTimer->Reset();
    window->fTimeLimit = time;

    view->RemoveSelf();
    delete view;
    window->fConfigView = nullptr;
    settings->Quit();
}

} // namespace

BView* make_settings_view(PluginWindow* window) {
    if (!window->Lock())
        return nullptr;
    BView* view = new BView(kViewFrame, "Configuration", 0, 0);
    if (!window->SetHandler(view)) {
        delete view;
        // SetHandler has shown the open view's window; on this platform Show
        // fronts only a hidden window, so bring it forward as well.
        if (BWindow* settings = window->fConfigView ? window->fConfigView->Window() : nullptr)
            settings->Activate();
        window->Unlock();
        return nullptr;
    }
    view->SetViewColor(40, 40, 100, 255);
    BTextControl* songs = make_number_field(kSongsFrame, kSongsName, "# of songs", window->fSongLimit);
    // The field shows the low 32 bits, as it was typed.
    BTextControl* time =
        make_number_field(kTimeFrame, kTimeName, "Milliseconds", static_cast<int32>(window->fTimeLimit));
    // One above the other, the two fields start at the same place.
    const float divider = std::max(songs->Divider(), time->Divider());
    songs->SetDivider(divider);
    time->SetDivider(divider);
    view->AddChild(songs);
    view->AddChild(time);

    BColorControl* colors =
        new BColorControl(kColorCorner, B_CELLS_32x8, 0, VX_COLOR_BOX_FIELD, nullptr, false);
    colors->SetValue(static_cast<int32>(window->fColor));
    BMessage* pick = new BMessage(kColorMessage);
    pick->AddPointer(VX_COLOR_BOX_FIELD, colors);
    colors->SetMessage(pick);
    colors->SetTarget(window, nullptr);
    view->AddChild(colors);

    BMessage* applyMessage = new BMessage(kApplyMessage);
    applyMessage->AddPointer(VX_CONFIG_VIEW_FIELD, view);
    BButton* button = new BButton(kApplyFrame, "Apply", "Apply", applyMessage, kTopLeft, kControlFlags);
    button->SetTarget(window, nullptr);
    view->AddChild(button);

    window->Unlock();
    return view;
}

bool handle_settings_message(PluginWindow* window, BMessage* message) {
    switch (message->what) {
    case kColorMessage:
        take_color(window, message);
        return true;
    case kApplyMessage:
        apply(window, message);
        return true;
    default:
        return false;
    }
}
