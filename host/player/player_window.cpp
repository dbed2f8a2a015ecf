#include "host/player/player_window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/player/fitted_text.h"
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
        return FittedText(text, Bounds().Width() - 4,
                          [this](const std::string& line) { return StringWidth(line.c_str()); });
    }

    std::string fName;
    std::string fPlace;
};

// The keys, one line each.
class KeysView final : public BView {
public:
    explicit KeysView(BRect frame) : BView(frame, "keys", B_FOLLOW_ALL, B_WILL_DRAW) {
        std::string text = PlayerKeysText();
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            fLines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    void AttachedToWindow() override {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        SetLowColor(ViewColor());
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
    }

    void Draw(BRect) override {
        for (size_t i = 0; i < fLines.size(); i++)
            DrawString(fLines[i].c_str(), BPoint(10, kKeysLine * float(i + 1)));
    }

    static constexpr float kKeysLine = 18;
    size_t Lines() const { return fLines.size(); }

private:
    std::vector<std::string> fLines;
};

// Hides rather than quits when closed, so that h shows it again; the player
// quits it with every window at the end.
class KeysWindow final : public BWindow {
public:
    explicit KeysWindow(BRect player)
        : BWindow(BRect(0, 0, 379, 0), kKeysWindowTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {
        auto* view = new KeysView(Bounds());
        ResizeTo(379, KeysView::kKeysLine * float(view->Lines() + 1));
        view->ResizeTo(Bounds().Width(), Bounds().Height());
        AddChild(view);
        MoveTo(player.left, std::max(30.0f, player.top - Bounds().Height() - 40));
    }

    bool QuitRequested() override {
        Hide();
        return false;
    }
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
    message.AddBool("starting", now.starting);
    PostMessage(&message);
    if (now.starting && fActions.songStarted)
        fActions.songStarted(SongName(*now.song));
}

void PlayerWindow::ShowSong(const std::string& name) {
    BMessage message(kSong);
    message.AddString("name", name.c_str());
    message.AddString("place", "live");
    message.AddBool("starting", true);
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

namespace {

PlayerKey KeyOf(const BMessage* message) {
    const char* bytes = nullptr;
    if (message->FindString("bytes", &bytes) != B_OK)
        return PlayerKey::kNone;
    return PlayerKeyOf(bytes, message->GetInt32("key", 0), uint32(message->GetInt32("modifiers", 0)));
}

void Call(const std::function<void()>& action) {
    if (action)
        action();
}

} // namespace

void PlayerWindow::TakeOtherWindowsKeys(bool take) {
    set_unhandled_key_target(take ? this : nullptr);
}

bool PlayerWindow::Act(PlayerKey key) {
    if (key == PlayerKey::kNone)
        return false;
    // Leaving, quitting and the list of keys need no reminder of the song.
    if (fActions.nowPlaying && key != PlayerKey::kLeaveFullScreen && key != PlayerKey::kQuit &&
        key != PlayerKey::kShowKeys)
        fActions.nowPlaying(fName, fPlace);
    // Without playback of its own (a script plays) only quitting, full screen
    // and the list of keys do anything.
    switch (key) {
    case PlayerKey::kQuit:
        Call(fActions.closed);
        return true;
    case PlayerKey::kLeaveFullScreen:
        Call(fActions.leaveFullScreen);
        return true;
    case PlayerKey::kShowKeys:
        ShowKeys();
        return true;
    default:
        break;
    }
    if (!fPlayback)
        return true;
    switch (key) {
    case PlayerKey::kPlayPause:
        TogglePause();
        break;
    case PlayerKey::kNext:
        Call(fActions.next);
        break;
    case PlayerKey::kPrevious:
        Call(fActions.previous);
        break;
    case PlayerKey::kBack:
    case PlayerKey::kForward:
        if (fActions.seek)
            fActions.seek(key == PlayerKey::kForward ? 5 : -5);
        break;
    case PlayerKey::kLouder:
    case PlayerKey::kQuieter:
        if (fActions.volume)
            fActions.volume(key == PlayerKey::kLouder ? 1 : -1);
        break;
    case PlayerKey::kMute:
        Call(fActions.mute);
        break;
    default:
        break;
    }
    return true;
}

void PlayerWindow::ShowKeys() {
    if (fKeys == nullptr) {
        fKeys = new KeysWindow(Frame());
        fKeys->Show();
        return;
    }
    if (fKeys->Lock()) {
        if (fKeys->IsHidden())
            fKeys->Show();
        fKeys->Activate();
        fKeys->Unlock();
    }
}

void PlayerWindow::DispatchMessage(BMessage* message, BHandler* handler) {
    // The player's keys, whichever of its views has the focus.
    if (message->what == B_KEY_DOWN && Act(KeyOf(message)))
        return;
    BWindow::DispatchMessage(message, handler);
}

void PlayerWindow::MessageReceived(BMessage* message) {
    switch (message->what) {
    case B_UNHANDLED_KEY:
        Act(KeyOf(message));
        break;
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
        if (message->FindString("name", &name) != B_OK || message->FindString("place", &place) != B_OK)
            break;
        fName = name;
        fPlace = place;
        static_cast<SongView*>(fSong)->SetSong(name, place);
        if (message->GetBool("starting", false) && fActions.nowPlaying)
            fActions.nowPlaying(fName, fPlace);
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
