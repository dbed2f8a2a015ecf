#include "host/player_window.h"

#include <algorithm>
#include <filesystem>

#include "platform/interface/Button.h"
#include "platform/interface/View.h"

namespace vxplay {

namespace {

enum : uint32 {
    kPlayPause = 'vxPP',
    kNext = 'vxNX',
    kVisuals = 'vxVS',
    kSong = 'vxSG',
};

constexpr float kWidth = 480;
constexpr float kHeight = 36;
// The engine window's frame, which this window keeps clear of.
constexpr float kEngineLeft = 100;
// Room for the window's own border below it.
constexpr float kBottomMargin = 6;

// The name of the file playing, in one line.
class SongView final : public BView {
public:
    explicit SongView(BRect frame) : BView(frame, "song", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW) {}

    void SetSong(const std::string& name) {
        fName = name;
        Invalidate();
    }

    void AttachedToWindow() override {
        SetViewColor(Parent() ? Parent()->ViewColor() : ui_color(B_PANEL_BACKGROUND_COLOR));
        SetLowColor(ViewColor());
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
    }

    void Draw(BRect) override {
        font_height height;
        GetFontHeight(&height);
        float baseline = (Bounds().Height() + height.ascent - height.descent) / 2;
        DrawString(fName.empty() ? "-" : fName.c_str(), BPoint(2, baseline));
    }

private:
    std::string fName;
};

} // namespace

BRect PlayerWindow::FrameFor(BRect screen) {
    float left = std::max(screen.left + 4, std::min(screen.left + kEngineLeft, screen.right - kWidth - 4));
    float bottom = screen.bottom - kBottomMargin;
    return BRect(left, bottom - kHeight + 1, left + kWidth - 1, bottom);
}

PlayerWindow::PlayerWindow(BRect screen, Actions actions, bool playback)
    : BWindow(FrameFor(screen), kPlayerWindowTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      fActions(std::move(actions)) {
    BView* panel = new BView(Bounds(), "player", B_FOLLOW_ALL, B_WILL_DRAW);
    panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(panel);
    fSong = new SongView(BRect(8, 6, 219, 29));
    panel->AddChild(fSong);
    fPlayPause = new BButton(BRect(226, 6, 295, 29), "play/pause", "Pause", new BMessage(kPlayPause));
    fNext = new BButton(BRect(302, 6, 371, 29), "next", "Next", new BMessage(kNext));
    BButton* visuals = new BButton(BRect(378, 6, 471, 29), "visuals", "Visuals...", new BMessage(kVisuals));
    for (BButton* button : {fPlayPause, fNext, visuals}) {
        button->SetTarget(this);
        panel->AddChild(button);
    }
    // A script alone decides what plays.
    fPlayPause->SetEnabled(playback);
    fNext->SetEnabled(playback);
}

void PlayerWindow::ShowSong(const std::string& path) {
    BMessage message(kSong);
    message.AddString("path", path);
    PostMessage(&message);
}

void PlayerWindow::MessageReceived(BMessage* message) {
    switch (message->what) {
    case kPlayPause:
        fPaused = !fPaused;
        fPlayPause->SetLabel(fPaused ? "Play" : "Pause");
        if (fActions.setPaused)
            fActions.setPaused(fPaused);
        break;
    case kNext:
        if (fActions.next)
            fActions.next();
        break;
    case kVisuals:
        if (fActions.visuals)
            fActions.visuals();
        break;
    case kSong: {
        const char* path = nullptr;
        if (message->FindString("path", &path) == B_OK && path != nullptr)
            static_cast<SongView*>(fSong)->SetSong(std::filesystem::path(path).filename().string());
        break;
    }
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool PlayerWindow::QuitRequested() {
    // The player ends; it quits this window itself once feeding has stopped.
    if (fActions.closed)
        fActions.closed();
    return false;
}

} // namespace vxplay
