// The base of the controls: a view with a label, an int32 value, an enabled
// state, and a message that Invoke posts to a target.
#pragma once

#include <string>

#include "platform/interface/ControlDefs.h"
#include "platform/interface/Invoker.h"
#include "platform/interface/View.h"

// [locked] Everything, as for any view: the window's thread, or any thread that
// holds the window's lock, or a control not yet attached.
class BControl : public BView, public BInvoker {
public:
    // Takes `message` (may be null). `label` is copied (null: none).
    BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
             uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    // Null when there is none. Automation finds controls by it.
    const char* Label() const override;

    // Redraws when the value changes.
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }

    // A disabled control draws greyed and ignores the mouse and keys.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Posts a copy of `message` (or of Message()) with int64 "when", pointer
    // "source" (this control) and int32 "be:value" added. Never blocks.
    status_t Invoke(BMessage* message = nullptr) override;

    // Takes the parent's view colour, so that the control sits on its panel.
    void AttachedToWindow() override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;

protected:
    // The label's text colour on the current view colour, greyed when disabled.
    rgb_color LabelColor() const;
    // Keyboard navigation is shown only while the window is active.
    bool ShowsFocus() const;
    bool WindowIsActive() const;
    bool IsTracking() const { return fTracking; }
    void SetTracking(bool tracking) { fTracking = tracking; }

private:
    std::string fLabel;
    bool fHasLabel = false;
    int32 fValue = 0;
    bool fEnabled = true;
    bool fTracking = false;
};
