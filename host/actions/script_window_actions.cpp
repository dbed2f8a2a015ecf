// The script actions on windows: bringing to the front, moving, closing,
// clicking, keys, typing and pictures.

#include "host/actions/screen_picture.h"
#include "host/actions/script_runner.h"
#include "platform/automation/Automation.h"
#include "platform/automation/ControlAutomation.h"
#include "platform/graphics/PngWriter.h"
#include "platform/interface/Control.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

namespace vxplay {

namespace {

// Everything the script compares is read under the window's lock.
template <typename Result, typename Read> Result ReadLocked(BWindow* window, Result fallback, Read read) {
    if (BLooper::LockLooperWithTimeout(window, kWindowLockWait) != B_OK)
        return fallback;
    Result result = read();
    window->Unlock();
    return result;
}

} // namespace

BWindow* ScriptRunner::FrontWindow(std::string& error) {
    std::vector<std::string> titles = fAutomation.WindowTitles();
    BWindow* window = titles.empty() ? nullptr : fAutomation.FindWindow(titles.front().c_str());
    if (window == nullptr)
        error = "no window is shown";
    return window;
}

BWindow* ScriptRunner::Window(const std::string& title, std::string& error) {
    BWindow* window = fAutomation.FindWindow(title.c_str());
    if (window == nullptr) {
        error = "no window '" + title + "' is shown";
    } else if (fAutomation.WaitsForAlert(window)) {
        // As a person must, the script answers the alert first.
        error = "'" + title + "' waits for its alert to be answered";
        window = nullptr;
    }
    return window;
}

BWindow* ScriptRunner::Panel(std::string& error) {
    BWindow* panel = Window(kPanelWindowTitle, error);
    if (panel == nullptr || panel->IsFront())
        return panel;
    if (status_t status = fAutomation.Front(kPanelWindowTitle); status != B_OK) {
        error = Failed("bringing the control panel to the front", status);
        return nullptr;
    }
    return panel;
}

std::string ScriptRunner::InFront(const std::string& title) {
    std::string error;
    BWindow* window = Window(title, error);
    if (window == nullptr)
        return error;
    if (window->IsFront())
        return "";
    return Front(title);
}

std::string ScriptRunner::Front(const std::string& title) {
    std::string error;
    if (Window(title, error) == nullptr)
        return error;
    status_t status = fAutomation.Front(title.c_str());
    return status == B_OK ? "" : Failed(("bringing '" + title + "' to the front").c_str(), status);
}

std::string ScriptRunner::Move(const std::string& title, int32 x, int32 y) {
    std::string error;
    if (Window(title, error) == nullptr)
        return error;
    status_t status = fAutomation.MoveWindow(title.c_str(), float(x), float(y));
    return status == B_OK ? "" : Failed(("moving '" + title + "' by its tab").c_str(), status);
}

std::string ScriptRunner::Close(const std::string& title) {
    // In front first, as a person would bring it: its close box may be under
    // another window.
    if (std::string fault = InFront(title); !fault.empty())
        return fault;
    status_t status = fAutomation.ClickCloseBox(title.c_str());
    return status == B_OK ? "" : Failed(("clicking the close box of '" + title + "'").c_str(), status);
}

std::string ScriptRunner::Click(const std::string& label) {
    std::string error;
    BWindow* front = FrontWindow(error);
    if (front == nullptr)
        return error;
    // The front window first, then the others front to back; the one that
    // has it comes to the front before the click.
    BView* view = fAutomation.FindViewByLabel(front, label.c_str());
    BWindow* window = front;
    for (const std::string& title : fAutomation.WindowTitles()) {
        if (view != nullptr)
            break;
        window = fAutomation.FindWindow(title.c_str());
        // One that waits for its alert cannot be looked into (nor clicked).
        const bool open = window != nullptr && !fAutomation.WaitsForAlert(window);
        view = open ? fAutomation.FindViewByLabel(window, label.c_str()) : nullptr;
    }
    if (view == nullptr) {
        std::string title = ReadLocked(front, std::string(), [&] { return std::string(front->Title()); });
        return "no shown window has anything labelled '" + label + "' (the front one is '" + title + "')";
    }
    if (window != front) {
        std::string title = ReadLocked(window, std::string(), [&] { return std::string(window->Title()); });
        if (std::string fault = InFront(title); !fault.empty())
            return fault;
    }
    // A click on a greyed-out control does nothing; the script asked for something.
    const bool disabled = ReadLocked(window, false, [&] {
        const BControl* control = dynamic_cast<const BControl*>(view);
        return control != nullptr && !control->IsEnabled();
    });
    if (disabled)
        return "'" + label + "' is disabled";
    status_t status = fAutomation.ClickView(view);
    return status == B_OK ? "" : Failed(("clicking '" + label + "'").c_str(), status);
}

std::string ScriptRunner::Key(const std::string& chars) {
    std::string error;
    if (Window(kEngineWindowTitle, error) == nullptr)
        return error;
    BWindow* front = FrontWindow(error);
    bool engineInFront =
        ReadLocked(front, false, [&] { return std::string(front->Title()) == kEngineWindowTitle; });
    if (!engineInFront) {
        if (std::string fault = Front(kEngineWindowTitle); !fault.empty())
            return fault;
    }
    status_t status = fAutomation.KeyPress(chars.c_str());
    return status == B_OK ? "" : Failed(("pressing '" + chars + "'").c_str(), status);
}

std::string ScriptRunner::Set(const std::string& viewName, const std::string& text) {
    // The first window, front to back, that holds a view of that name.
    for (const std::string& title : fAutomation.WindowTitles()) {
        BWindow* window = fAutomation.FindWindow(title.c_str());
        BView* view = window == nullptr ? nullptr : fAutomation.FindView(window, viewName.c_str());
        if (view == nullptr)
            continue;
        if (std::string fault = InFront(title); !fault.empty())
            return fault;
        // A text control's text is replaced, as a user selects it all and types.
        BTextControl* control = ReadLocked(window, static_cast<BTextControl*>(nullptr),
                                           [&] { return dynamic_cast<BTextControl*>(view); });
        status_t status = control != nullptr ? ControlAutomation(fAutomation).TypeInto(control, text.c_str())
                                             : fAutomation.TypeText(view, text.c_str());
        return status == B_OK ? "" : Failed(("typing into '" + viewName + "'").c_str(), status);
    }
    return "no shown window has a view named '" + viewName + "'";
}

std::string ScriptRunner::Screenshot(const std::string& path) {
    status_t status = fAutomation.Screenshot(path.c_str());
    return status == B_OK ? "" : Failed(("writing '" + path + "'").c_str(), status);
}

std::string ScriptRunner::Shot(const std::string& title, const std::string& path) {
    std::string error;
    if (Window(title, error) == nullptr)
        return error;
    std::vector<uint8> content;
    int32 width = 0, height = 0;
    if (std::string fault = ReadWindowPicture(fAutomation, title, &content, &width, &height); !fault.empty())
        return fault;
    status_t status = write_png_rgb24(path.c_str(), content.data(), width, height);
    return status == B_OK ? "" : Failed(("writing '" + path + "'").c_str(), status);
}

} // namespace vxplay
