#include "ShellWindow.h"

#include <algorithm>
#include <cmath>
#include <stdio.h>
#include <stdlib.h>

#include "platform/interface/Bitmap.h"
#include "platform/interface/Button.h"
#include "platform/interface/ColorControl.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/View.h"
#include "platform/support/Errors.h"

namespace vxshell {

namespace {

constexpr BRect kWindowFrame(220, 120, 475, 375);
constexpr BRect kPictureBounds(0, 0, 255, 255);
constexpr Size kWindowSize{256, 256};

constexpr uint32 kColorMessage = make_type_code('C', 'O', 'L', 'R');
constexpr uint32 kApplyMessage = make_type_code('C', 'O', 'N', 'F');
constexpr char kColorField[] = "Color Box";
constexpr char kViewField[] = "Config View";
constexpr char kSongsName[] = "File Change";
constexpr char kTimeName[] = "Time";

constexpr float kViewWidth = 300;
constexpr float kRow = 22;
constexpr float kColorTop = 50;
constexpr float kFieldsTop = 110;
constexpr uint32 kTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// One edge's pixel count from screen_modified's rectangle; nothing below one.
int32 Extent(float low, float high) {
    const float extent = std::ceil(high - low) + 1.0f;
    if (!(extent >= 1.0f))
        return 0;
    return extent < 65536.0f ? int32(extent) : 65536;
}

// A limit as typed: the leading decimal number, none or a negative as 0.
int32 ParseLimit(const char* text) {
    const long value = strtol(text ? text : "", nullptr, 10);
    return int32(std::clamp<long>(value, 0, 2147483647L));
}

BTextControl* MakeField(float top, const char* name, const char* label, const char* value) {
    return new BTextControl(BRect(5, top, kViewWidth - 5, top + kRow - 2), name, label, value, nullptr,
                            kTopLeft, kControlFlags);
}

std::string NumberText(int64 value) {
    char text[32];
    snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

} // namespace

// The line under the fields where a refused "Apply" says why.
class MessageLine : public BView {
public:
    explicit MessageLine(BRect frame) : BView(frame, "Message", kTopLeft, B_WILL_DRAW) {
        SetViewColor(40, 40, 100, 255);
        SetHighColor(255, 210, 90, 255);
    }
    void SetText(const std::string& text) {
        fText = text;
        Invalidate();
    }
    const std::string& Text() const { return fText; }
    void Draw(BRect) override { DrawString(fText.c_str(), BPoint(2, Bounds().bottom - 4)); }

private:
    std::string fText;
};

ShellWindow::ShellWindow(const PluginInfo& info, std::unique_ptr<Visual> visual)
    : BWindow(kWindowFrame, info.name, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE),
      fInfo(info), fVisual(std::move(visual)) {
    fView = new BView(kPictureBounds, "view", B_FOLLOW_ALL_SIDES, 0);
    fView->SetViewColor(B_TRANSPARENT_COLOR);
    AddChild(fView);
    fBitmap = new BBitmap(kPictureBounds, B_RGB32, false, true);
    fAlive = true;
    Run();
}

ShellWindow::~ShellWindow() {
    delete fBitmap;
}

void ShellWindow::Quit() {
    fAlive = false;
    if (fConfigView != nullptr) {
        BWindow* settings = fConfigView->Window();
        // The instance's window is locked first, then the settings window.
        if (settings != nullptr && settings->Lock())
            settings->Quit();
        fConfigView = nullptr;
    }
    BWindow::Quit();
}

bool ShellWindow::QuitRequested() {
    fAlive = false;
    return false;
}

void ShellWindow::ScreenModified(BRect frame, color_space space) {
    fCell = {Extent(frame.left, frame.right), Extent(frame.top, frame.bottom)};
    fCellSpace = space;
    // The palette is the window server's: ask for it here, never while drawing.
    if (space == B_CMAP8)
        PaletteTable();
}

void ShellWindow::Prepare(Size size, color_space space) {
    if (size == fPrepared && space == fPreparedSpace)
        return;
    fPrepared = size;
    fPreparedSpace = space;
    fScratch.assign(size.Pixels(), 0);
    fVisual->Resize(size, space);
}

int32 ShellWindow::DrawCell(void* bits, const Block& block) {
    if (!fAlive || fCell.IsEmpty() || BytesPerPixel(fCellSpace) == 0)
        return B_ERROR;
    const int32 turn = fTurns.CheckCell();
    if (turn != B_OK)
        return turn;
    Prepare(fCell, fCellSpace);
    const Picture picture{bits, fCell, fCellSpace};
    return fVisual->Draw(picture, block, fColor, fScratch.data()) ? B_OK : B_ERROR;
}

int32 ShellWindow::DrawWindow(const Block& block) {
    if (!fAlive)
        return B_ERROR;
    const int32 turn = fTurns.CheckWindow();
    if (turn != B_OK)
        return turn;
    if (IsHidden())
        Show();
    Prepare(kWindowSize, B_RGB32);
    // The last picture must have reached the screen before its bits change.
    fView->Sync();
    const Picture picture{fBitmap->Bits(), kWindowSize, B_RGB32};
    if (!fVisual->Draw(picture, block, fColor, fScratch.data()))
        return B_ERROR;
    fView->DrawBitmapAsync(fBitmap, fBitmap->Bounds(), fView->Bounds());
    return B_OK;
}

BView* ShellWindow::MakeSettingsView() {
    if (!Lock())
        return nullptr;
    if (fConfigView != nullptr) {
        if (BWindow* settings = fConfigView->Window()) {
            settings->Show();
            settings->Activate();
        }
        Unlock();
        return nullptr;
    }
    std::vector<Field> fields;
    fVisual->AddFields(fields);
    fFieldCount = fields.size();
    const float messageTop = kFieldsTop + kRow * float(fields.size());
    const float applyTop = messageTop + kRow + 4;
    BView* view = new BView(BRect(0, 0, kViewWidth, applyTop + 30), "Configuration", 0, 0);
    view->SetViewColor(40, 40, 100, 255);

    BTextControl* songs = MakeField(5, kSongsName, "# of songs", NumberText(fTurns.SongLimit()).c_str());
    BTextControl* time = MakeField(27, kTimeName, "Milliseconds", NumberText(fTurns.TimeLimit()).c_str());
    std::vector<BTextControl*> controls{songs, time};
    for (size_t i = 0; i < fields.size(); i++)
        controls.push_back(MakeField(kFieldsTop + kRow * float(i), fields[i].name.c_str(),
                                     fields[i].label.c_str(), fields[i].value.c_str()));
    // The fields start at the same place, one above the other.
    float divider = 0;
    for (BTextControl* control : controls)
        divider = std::max(divider, control->Divider());
    for (BTextControl* control : controls) {
        control->SetDivider(divider);
        view->AddChild(control);
    }

    BColorControl* colors =
        new BColorControl(BPoint(5, kColorTop), B_CELLS_32x8, 0, kColorField, nullptr, false);
    colors->SetValue(static_cast<int32>(fColor));
    BMessage* pick = new BMessage(kColorMessage);
    pick->AddPointer(kColorField, colors);
    colors->SetMessage(pick);
    colors->SetTarget(this, nullptr);
    view->AddChild(colors);

    fMessage = new MessageLine(BRect(5, messageTop, kViewWidth - 5, messageTop + kRow));
    view->AddChild(fMessage);

    BMessage* applyMessage = new BMessage(kApplyMessage);
    applyMessage->AddPointer(kViewField, view);
    BButton* button = new BButton(BRect(kViewWidth / 2 - 30, applyTop, kViewWidth / 2 + 30, applyTop + 25),
                                  "Apply", "Apply", applyMessage, kTopLeft, kControlFlags);
    button->SetTarget(this, nullptr);
    view->AddChild(button);
    fConfigView = view;
    Unlock();
    return view;
}

void ShellWindow::MessageReceived(BMessage* message) {
    switch (message->what) {
    case kColorMessage:
        TakeColor(message);
        break;
    case kApplyMessage:
        Apply(message);
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

// Read under the settings window's lock, and only from the open view's control.
void ShellWindow::TakeColor(BMessage* message) {
    void* control = nullptr;
    if (message->FindPointer(kColorField, &control) != B_OK || !control || !fConfigView)
        return;
    BWindow* settings = fConfigView->Window();
    if (!settings || !settings->Lock())
        return;
    if (BColorControl* colors = dynamic_cast<BColorControl*>(fConfigView->FindView(kColorField));
        colors && colors == control)
        fColor = uint32(colors->Value());
    settings->Unlock();
}

// Only the open view is applied: a second "Apply" already queued names a view
// that is gone. A refused one changes nothing and keeps the view open.
void ShellWindow::Apply(BMessage* message) {
    void* pointer = nullptr;
    if (message->FindPointer(kViewField, &pointer) != B_OK || !pointer || pointer != fConfigView)
        return;
    BView* view = fConfigView;
    BWindow* settings = view->Window();
    if (!settings || !settings->Lock())
        return;
    auto text = [view](const char* name) -> std::string {
        BTextControl* field = dynamic_cast<BTextControl*>(view->FindView(name));
        return field && field->Text() ? field->Text() : "";
    };
    std::vector<Field> fields;
    fVisual->AddFields(fields);
    fields.resize(std::min(fields.size(), fFieldCount));
    for (Field& field : fields)
        field.value = text(field.name.c_str());
    const std::string refusal = fVisual->ApplyFields(fields);
    if (!refusal.empty()) {
        fMessage->SetText(refusal);
        settings->Unlock();
        return;
    }
    fTurns.SetLimits(ParseLimit(text(kSongsName).c_str()), ParseLimit(text(kTimeName).c_str()));
    view->RemoveSelf();
    delete view;
    fConfigView = nullptr;
    fMessage = nullptr;
    settings->Quit();
}

} // namespace vxshell
