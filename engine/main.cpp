// Started as a program, the engine image only tells what it is.

#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "platform/server/AppServer.h"

int main(int, char**) {
    BApplication* application = new BApplication("application/x-vnd.brev-fftvisualplugin");
    BAlert* alert = new BAlert("About Vortaxis Plugin",
                               "FFT plugin for SoundPlay.\n"
                               "Vortaxis engine by the Vortaxis developers; write through the project's "
                               "issue tracker.\n",
                               "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->SetFeel(B_NORMAL_WINDOW_FEEL);
    alert->Go();
    delete application;
    // The alert was the program's only window: no window server is left
    // running into the program's exit.
    app_server_stop();
    return 0;
}
