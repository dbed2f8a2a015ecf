#include "plugins/shell/AboutBox.h"

#include "platform/interface/Alert.h"

int32 show_about_alert(const char* title, const char* text) {
    BAlert* alert = new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->SetFeel(B_NORMAL_WINDOW_FEEL);
    return alert->Go();
}
