/*
 * Takes pictures from the automation's reading of the whole screen, three bytes per pixel in
 * packed rows. A window's picture is a rectangle cut out of that reading: its frame is noted
 * first, then the screen is read, then the rows are copied.
 */
#include "host/actions/screen_picture.h"

#include <algorithm>
#include <cmath>

#include "platform/automation/Automation.h"
#include "platform/interface/Window.h"

namespace vxplay {

std::string ReadScreenPicture(Automation& automation, std::vector<uint8>* rgb, int32* width, int32* height) {
    status_t status = automation.ReadScreen(rgb, width, height);
    return status == B_OK ? "" : "cannot read the screen (status " + std::to_string(status) + ")";
}

std::string ReadWindowPicture(Automation& automation, const std::string& title, std::vector<uint8>* rgb,
                              int32* width, int32* height) {
    BWindow* window = automation.FindWindow(title.c_str());
    if (window == nullptr)
        return "no window '" + title + "' is shown";
    BRect frame;
    // The lock is let go before the screen is read, since ReadScreenPicture must be called with no
    // window lock held. If the lock fails, `frame` stays as constructed, an invalid rectangle, and
    // the check below answers.
    if (BLooper::LockLooper(window)) {
        frame = window->Frame();
        window->Unlock();
    }
    std::vector<uint8> screen;
    int32 screenWidth = 0, screenHeight = 0;
    if (std::string fault = ReadScreenPicture(automation, &screen, &screenWidth, &screenHeight);
        !fault.empty())
        return fault;
    // A BRect's right and bottom edges belong to it, hence the -1 here and the +1 in the sizes. A
    // frame from -5 to 100 on a 640 wide screen keeps columns 0 to 100, so 101 pixels.
    int32 left = std::max<int32>(0, int32(std::floor(frame.left)));
    int32 top = std::max<int32>(0, int32(std::floor(frame.top)));
    int32 right = std::min<int32>(screenWidth - 1, int32(std::floor(frame.right)));
    int32 bottom = std::min<int32>(screenHeight - 1, int32(std::floor(frame.bottom)));
    if (!frame.IsValid() || left > right || top > bottom)
        return "the window '" + title + "' is not on the screen";
    *width = right - left + 1;
    *height = bottom - top + 1;
    rgb->resize(size_t(*width) * size_t(*height) * 3);
    for (int32 y = 0; y < *height; y++) {
        // With a 640 wide screen, left 10 and top 2, row 0 starts at byte (2 * 640 + 10) * 3 =
        // 3870.
        const uint8* row = &screen[(size_t(top + y) * screenWidth + left) * 3];
        std::copy(row, row + size_t(*width) * 3, rgb->data() + size_t(y) * *width * 3);
    }
    return "";
}

} // namespace vxplay
