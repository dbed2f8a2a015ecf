#include "host/player/player_window.h"

#include <algorithm>
#include <cstring>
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
constexpr float kHeight = 44;
// The engine window's frame, which this window keeps clear of.
constexpr float kEngineLeft = 100;
// Room for the window's own border below it.
constexpr float kBottomMargin = 6;

// The song in two lines: its name, then "2/5   1:23 / 4:56".
class SongView final : public BView {
public:
    explicit SongView(BRect frame) : BView(frame, "song", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW) {}

    void SetSong(const std::string& name, const std::string& place) {
        fName = name;
        fPlace = place;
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
        float line = Bounds().Height() / 2;
        float baseline = (line + height.ascent - height.descent) / 2;
        DrawString(Fitted(fName.empty() ? "-" : fName).c_str(), BPoint(2, baseline));
        DrawString(fPlace.c_str(), BPoint(2, line + baseline));
    }

private:
    // Cut with "..." to the view's width.
    std::string Fitted(const std::string& text) {
        float room = Bounds().Width() - 4;
        if (StringWidth(text.c_str()) <= room)
            return text;
        std::string cut = text;
        while (!cut.empty() && StringWidth((cut + "...").c_str()) > room) {
            cut.pop_back();
            // Never leave half a UTF-8 character.
            while (!cut.empty() && (uint8(cut.back()) & 0xC0) == 0x80)
                cut.pop_back();
        }
        return cut + "...";
    }

    std::string fName;
    std::string fPlace;
};

} // namespace

std::string SongName(const Song& song) {
    if (!song.title.empty())
        return song.artist.empty() ? song.title : song.artist + " - " + song.title;
    return std::filesystem::path(song.path).filename().string();
}

std::string ClockText(int64 seconds) {
    if (seconds < 0)
        return "-:--";
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

BRect PlayerWindow::FrameFor(BRect screen) {
    float left = std::max(screen.left + 4, std::min(screen.left + kEngineLeft, screen.right - kWidth - 4));
    float bottom = screen.bottom - kBottomMargin;
    return BRect(left, bottom - kHeight + 1, left + kWidth - 1, bottom);
}

PlayerWindow::PlayerWindow(BRect screen, Actions actions, bool playback)
    : BWindow(FrameFor(screen), kPlayerWindowTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      fActions(std::move(actions)), fPlayback(playback) {
    BView* panel = new BView(Bounds(), "player", B_FOLLOW_ALL, B_WILL_DRAW);
    panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(panel);
    fSong = new SongView(BRect(8, 3, 219, kHeight - 4));
    panel->AddChild(fSong);
    const float top = (kHeight - 24) / 2;
    fPlayPause = new BButton(BRect(226, top, 295, top + 23), "play/pause", "Pause", new BMessage(kPlayPause));
    fNext = new BButton(BRect(302, top, 371, top + 23), "next", "Next", new BMessage(kNext));
    BButton* visuals =
        new BButton(BRect(378, top, 471, top + 23), "visuals", "Visuals...", new BMessage(kVisuals));
    for (BButton* button : {fPlayPause, fNext, visuals}) {
        button->SetTarget(this);
        panel->AddChild(button);
    }
    // A script alone decides what plays.
    fPlayPause->SetEnabled(playback);
    fNext->SetEnabled(playback);
}

void PlayerWindow::ShowSong(const NowPlaying& now) {
    if (now.song == nullptr)
        return;
    BMessage message(kSong);
    message.AddString("name", SongName(*now.song).c_str());
    std::string place = std::to_string(now.track) + "/" + std::to_string(now.tracks) + "    " +
                        ClockText(now.elapsedSeconds) + " / " + ClockText(now.totalSeconds);
    message.AddString("place", place.c_str());
    PostMessage(&message);
    if (now.starting && fActions.songStarted)
        fActions.songStarted(SongName(*now.song));
}

void PlayerWindow::ShowSong(const std::string& name) {
    BMessage message(kSong);
    message.AddString("name", name.c_str());
    message.AddString("place", "live");
    PostMessage(&message);
    if (fActions.songStarted)
        fActions.songStarted(name);
}

void PlayerWindow::TogglePause() {
    if (!fPlayback)
        return;
    fPaused = !fPaused;
    fPlayPause->SetLabel(fPaused ? "Play" : "Pause");
    if (fActions.setPaused)
        fActions.setPaused(fPaused);
}

void PlayerWindow::DispatchMessage(BMessage* message, BHandler* handler) {
    // The window's own keys, whichever of its views has the focus.
    const char* bytes = nullptr;
    if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK && bytes != nullptr &&
        (message->GetInt32("modifiers", 0) & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
        if (std::strcmp(bytes, " ") == 0) {
            TogglePause();
            return;
        }
        if (std::strcmp(bytes, "n") == 0) {
            if (fPlayback && fActions.next)
                fActions.next();
            return;
        }
        if (std::strcmp(bytes, "q") == 0) {
            if (fActions.closed)
                fActions.closed();
            return;
        }
    }
    BWindow::DispatchMessage(message, handler);
}

void PlayerWindow::MessageReceived(BMessage* message) {
    switch (message->what) {
    case kPlayPause:
        TogglePause();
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
        const char* name = nullptr;
        const char* place = nullptr;
        if (message->FindString("name", &name) == B_OK && message->FindString("place", &place) == B_OK)
            static_cast<SongView*>(fSong)->SetSong(name, place);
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
