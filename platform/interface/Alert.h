// A modal window with a text and up to three buttons. The last button given is
// the default one (Enter presses it).
//
// With a display, or with automation active, Go() shows a real window whose
// buttons are views labelled with the button texts (automation finds them with
// FindViewByLabel). With neither, Go() falls back to the terminal: it prints the
// title, the text and the buttons on standard output, reads the choice (the
// button's number or label) when standard input is a terminal, and answers the
// default button at once when it is not.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

class BAlert : public BWindow {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
           button_width width, button_spacing spacing, alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // [any thread but the alert's own] Shows the alert, blocks until a button
    // is pressed, deletes the alert and answers the button's index (0 to 2).
    // B_ERROR when there are no buttons.
    int32 Go();

    // [locked] A key that presses the button, besides a click.
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;

    alert_type Type() const { return fType; }
    const char* Text() const { return fText.c_str(); }
    int32 CountButtons() const { return int32(fButtons.size()); }
    const char* ButtonLabel(int32 index) const;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

private:
    void Build(const char* button0, const char* button1, const char* button2, button_width width);
    int32 GoInTerminal();
    void Pressed(int32 index);
    void Dismiss();
    friend int32 end_alerts_waited_in(BLooper* looper);

    std::string fText;
    alert_type fType;
    std::vector<std::string> fButtons;
    std::vector<char> fShortcuts;
    sem_id fDone = -1;
    std::atomic<int32> fChoice{-1};
    // The looper waiting in Go(), counted as idle until the alert is answered.
    std::atomic<BLooper*> fWaitingCaller{nullptr};
};

// [any thread] Ends every alert that `looper`'s thread waits in, as if it had
// been closed without an answer: each Go() returns B_ERROR (or the button
// pressed just before) and deletes its alert. The looper's thread holds its
// lock while it waits, so whoever quits the looper from another thread ends
// its alerts first. Answers how many were ended.
int32 end_alerts_waited_in(BLooper* looper);
