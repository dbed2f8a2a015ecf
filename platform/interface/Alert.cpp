// BAlert as a window: the text beside a stripe with the alert's sign, and a
// row of buttons at the bottom right, the default one (the last) framed.
#include "platform/interface/Alert.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/interface/Screen.h"
#include "platform/interface/View.h"
#include "platform/interface/interface_private.h"
#include "platform/server/AppServer.h"
#include "platform/server/WindowServer.h"

namespace {

constexpr uint32 kButtonPressed = make_type_code('_', 'A', 'B', 'P');
constexpr float kMargin = 10;
constexpr float kStripeWidth = 32;
constexpr float kButtonHeight = 24;
constexpr float kButtonSpacing = 8;
constexpr float kUsualButtonWidth = 75;
constexpr float kMinTextWidth = 240;
constexpr float kMaxTextWidth = 420;

float line_height(const BFont& font) {
    font_height height;
    font.GetHeight(&height);
    return std::ceil(height.ascent + height.descent + height.leading);
}

// Splits at line feeds, then wraps words that would pass `width`.
std::vector<std::string> wrap_text(const std::string& text, const BFont& font, float width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t word = 0;
        while (word < paragraph.size()) {
            size_t next = paragraph.find(' ', word);
            if (next == std::string::npos)
                next = paragraph.size();
            std::string candidate = line.empty() ? paragraph.substr(word, next - word)
                                                 : line + " " + paragraph.substr(word, next - word);
            if (!line.empty() && font.StringWidth(candidate.c_str()) > width) {
                lines.push_back(line);
                line = paragraph.substr(word, next - word);
            } else {
                line = candidate;
            }
            word = next + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    // A text ending in a line feed has no empty line after it.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

class AlertText : public BView {
public:
    AlertText(BRect frame, std::vector<std::string> lines, alert_type type)
        : BView(frame, "_text_", B_FOLLOW_ALL, B_WILL_DRAW), fLines(std::move(lines)), fType(type) {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        SetLowColor(ViewColor());
    }

    void Draw(BRect) override {
        float textLeft = kMargin;
        if (fType != B_EMPTY_ALERT) {
            SetHighColor(tint_color(ViewColor(), B_DARKEN_1_TINT));
            FillRect(BRect(0, 0, kStripeWidth - 1, Bounds().bottom));
            DrawSign();
            textLeft = kStripeWidth + kMargin + 8;
        }
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
        font_height height;
        GetFontHeight(&height);
        float baseline = kMargin + std::ceil(height.ascent);
        for (const std::string& line : fLines) {
            DrawString(line.c_str(), BPoint(textLeft, baseline));
            baseline += line_height(BFont(be_plain_font));
        }
    }

private:
    void DrawSign() {
        static const struct {
            alert_type type;
            rgb_color color;
            const char* mark;
        } signs[] = {{B_INFO_ALERT, {0, 102, 204, 255}, "i"},
                     {B_IDEA_ALERT, {240, 190, 0, 255}, "?"},
                     {B_WARNING_ALERT, {240, 140, 0, 255}, "!"},
                     {B_STOP_ALERT, {204, 0, 0, 255}, "!"}};
        for (const auto& sign : signs) {
            if (sign.type != fType)
                continue;
            const BRect circle(kStripeWidth - 14, kMargin, kStripeWidth + 13, kMargin + 27);
            SetHighColor(sign.color);
            FillEllipse(circle);
            SetHighColor(255, 255, 255);
            BFont bold(be_bold_font);
            bold.SetSize(18);
            SetFont(&bold);
            const float width = StringWidth(sign.mark);
            DrawString(sign.mark, BPoint(circle.left + (circle.Width() - width) / 2 + 1, circle.top + 21));
            SetFont(be_plain_font);
        }
    }

    std::vector<std::string> fLines;
    alert_type fType;
};

class AlertButton : public BView {
public:
    AlertButton(BRect frame, const std::string& label, int32 index, bool isDefault)
        : BView(frame, label.c_str(), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW), fLabel(label),
          fIndex(index), fDefault(isDefault) {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    const char* Label() const override { return fLabel.c_str(); }

    void Draw(BRect) override {
        const BRect bounds = Bounds();
        const rgb_color face = fPressed ? tint_color(ui_color(B_CONTROL_BACKGROUND_COLOR), B_DARKEN_2_TINT)
                                        : ui_color(B_CONTROL_BACKGROUND_COLOR);
        BRect body = fDefault ? bounds.InsetByCopy(2, 2) : bounds;
        if (fDefault) {
            SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
            StrokeRect(bounds);
        }
        SetHighColor(face);
        FillRect(body);
        SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_3_TINT));
        StrokeRect(body);
        SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
        SetLowColor(face);
        font_height height;
        GetFontHeight(&height);
        const float width = StringWidth(fLabel.c_str());
        DrawString(fLabel.c_str(),
                   BPoint(std::floor((bounds.Width() - width) / 2),
                          std::floor((bounds.Height() + height.ascent - height.descent) / 2)));
    }

    void MouseDown(BPoint) override {
        fPressed = true;
        SetMouseEventMask(B_POINTER_EVENTS);
        Invalidate();
    }

    void MouseUp(BPoint where) override {
        if (!fPressed)
            return;
        fPressed = false;
        Invalidate();
        if (Bounds().Contains(where)) {
            BMessage pressed(kButtonPressed);
            pressed.AddInt32("index", fIndex);
            Window()->PostMessage(&pressed);
        }
    }

private:
    std::string fLabel;
    int32 fIndex;
    bool fDefault;
    bool fPressed = false;
};

std::mutex gWaitLock;
// Each alert a looper's thread waits in; a looper may wait in nested alerts.
std::vector<std::pair<BLooper*, BAlert*>> gWaiting;
std::atomic<int32> gAnswerers{0};

} // namespace

void alert_wait_begin(BLooper* looper, BAlert* alert) {
    std::lock_guard guard(gWaitLock);
    gWaiting.emplace_back(looper, alert);
}

void alert_wait_end(BLooper* looper, BAlert* alert) {
    std::lock_guard guard(gWaitLock);
    auto it = std::find(gWaiting.begin(), gWaiting.end(), std::pair(looper, alert));
    if (it != gWaiting.end())
        gWaiting.erase(it);
}

bool alert_waits_in(const BLooper* looper) {
    std::lock_guard guard(gWaitLock);
    return std::any_of(gWaiting.begin(), gWaiting.end(),
                       [looper](const auto& w) { return w.first == looper; });
}

void alert_answerer_attach() {
    gAnswerers++;
}

void alert_answerer_detach() {
    gAnswerers--;
}

bool alert_has_answerer() {
    return gAnswerers.load() > 0;
}

int32 alert_wait_count() {
    std::lock_guard guard(gWaitLock);
    return int32(gWaiting.size());
}

int32 end_alerts_waited_in(BLooper* looper) {
    std::lock_guard guard(gWaitLock);
    int32 ended = 0;
    for (auto it = gWaiting.begin(); it != gWaiting.end();) {
        if (it->first != looper) {
            ++it;
            continue;
        }
        // While listed, the alert is still inside Go(): it cannot be deleted
        // before it has taken itself off the list, which needs this lock.
        it->second->Dismiss();
        it = gWaiting.erase(it);
        ended++;
    }
    return ended;
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type) {}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, button_spacing, alert_type type)
    : BWindow(BRect(0, 0, 309, 99), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE),
      fText(text ? text : ""), fType(type) {
    fDone = create_sem(0, "alert done");
    Build(button0, button1, button2, width);
}

BAlert::~BAlert() {
    delete_sem(fDone);
}

void BAlert::Build(const char* button0, const char* button1, const char* button2, button_width widthMode) {
    for (const char* label : {button0, button1, button2}) {
        if (!label)
            break;
        fButtons.emplace_back(label);
    }
    fShortcuts.assign(fButtons.size(), 0);
    const BFont font(be_plain_font);
    std::vector<float> widths;
    float widest = 0;
    for (const std::string& label : fButtons)
        widest = std::max(widest, std::ceil(font.StringWidth(label.c_str())) + 20);
    float buttonsWidth = 0;
    for (const std::string& label : fButtons) {
        const float own = std::ceil(font.StringWidth(label.c_str())) + 20;
        float w = widthMode == B_WIDTH_FROM_WIDEST  ? widest
                  : widthMode == B_WIDTH_FROM_LABEL ? own
                                                    : std::max(kUsualButtonWidth, own);
        widths.push_back(w);
        buttonsWidth += w + kButtonSpacing;
    }
    const float textLeft = fType != B_EMPTY_ALERT ? kStripeWidth + kMargin + 8 : kMargin;
    float textWidth = kMinTextWidth;
    for (const std::string& line : wrap_text(fText, font, kMaxTextWidth))
        textWidth = std::max(textWidth, std::ceil(font.StringWidth(line.c_str())));
    textWidth = std::min(textWidth, kMaxTextWidth);
    const std::vector<std::string> lines = wrap_text(fText, font, textWidth);
    const float width = std::max(textLeft + textWidth + kMargin, buttonsWidth + kMargin) - 1;
    const float textHeight = kMargin + float(lines.size()) * line_height(font);
    const float height =
        std::max(textHeight + kMargin, fType != B_EMPTY_ALERT ? 48.0f : 0.0f) + kButtonHeight + kMargin - 1;
    // Centred a little above the middle of the screen.
    const BRect screen = BScreen().Frame();
    if (!Lock())
        return;
    ResizeTo(width, height);
    MoveTo(std::floor((screen.Width() - width) / 2), std::floor((screen.Height() - height) / 3));
    AddChild(new AlertText(Bounds(), lines, fType));
    BView* text = ChildAt(0);
    float right = width - kMargin;
    for (int32 i = int32(fButtons.size()) - 1; i >= 0; i--) {
        const BRect frame(right - widths[size_t(i)] + 1, height - kMargin - kButtonHeight + 1, right,
                          height - kMargin);
        text->AddChild(new AlertButton(frame, fButtons[size_t(i)], i, i == int32(fButtons.size()) - 1));
        right = frame.left - kButtonSpacing - 1;
    }
    Unlock();
}

void BAlert::SetShortcut(int32 index, char key) {
    if (index >= 0 && index < CountButtons())
        fShortcuts[size_t(index)] = key;
}

char BAlert::Shortcut(int32 index) const {
    return index >= 0 && index < CountButtons() ? fShortcuts[size_t(index)] : 0;
}

const char* BAlert::ButtonLabel(int32 index) const {
    return index >= 0 && index < CountButtons() ? fButtons[size_t(index)].c_str() : nullptr;
}

int32 BAlert::Go() {
    int32 choice = B_ERROR;
    if (fButtons.empty() || find_thread(nullptr) == Thread()) {
        // Nothing to wait for, or a wait the alert itself would have to end.
    } else if (!app_server_has_display() && !alert_has_answerer()) {
        choice = GoInTerminal();
    } else {
        // Called from a window's (or the application's) thread, that looper
        // now waits for the user too.
        BLooper* caller = WindowServer::Get().WindowOfThread(find_thread(nullptr));
        if (!caller && be_app && be_app->Thread() == find_thread(nullptr))
            caller = be_app;
        if (caller) {
            fWaitingCaller.store(caller);
            alert_wait_begin(caller, this);
        }
        Show();
        while (acquire_sem(fDone) == B_INTERRUPTED) {
        }
        choice = fChoice.load();
        if (BLooper* waiting = fWaitingCaller.exchange(nullptr))
            alert_wait_end(waiting, this);
    }
    if (Lock())
        Quit();
    return choice;
}

void BAlert::Pressed(int32 index) {
    if (fChoice.load() >= 0 || index < 0 || index >= CountButtons())
        return;
    fChoice.store(index);
    // The caller is busy again from the answer on: until Go() has returned to
    // it, the application must not look idle to automation.
    if (BLooper* waiting = fWaitingCaller.exchange(nullptr))
        alert_wait_end(waiting, this);
    release_sem(fDone);
}

void BAlert::Dismiss() {
    // Go() answers what was pressed already, or B_ERROR.
    fWaitingCaller.store(nullptr);
    release_sem(fDone);
}

void BAlert::MessageReceived(BMessage* message) {
    if (message->what == kButtonPressed) {
        Pressed(message->GetInt32("index", -1));
        return;
    }
    BWindow::MessageReceived(message);
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler) {
    if (message->what == B_KEY_DOWN) {
        const char* bytes = message->GetString("bytes", "");
        if (bytes[0] == B_ENTER || bytes[0] == B_SPACE) {
            Pressed(CountButtons() - 1);
            return;
        }
        for (int32 i = 0; i < CountButtons(); i++) {
            if (fShortcuts[size_t(i)] != 0 && bytes[0] == fShortcuts[size_t(i)] && bytes[1] == 0) {
                Pressed(i);
                return;
            }
        }
    }
    BWindow::DispatchMessage(message, handler);
}
