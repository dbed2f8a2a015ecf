#pragma once

#include <string>

#include "platform/app/Looper.h"
#include "platform/storage/Entry.h"

struct app_info {
    thread_id thread;
    team_id team;
    uint32 flags;
    entry_ref ref; // the running program's file
    char signature[256];
};

// The one application object of a process. Its loop runs on the thread that calls
// Run(); many programs never run it (the images started as programs only show an
// alert).
class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    thread_id Run() override;
    void Quit() override;
    // [application thread] B_REFS_RECEIVED goes to RefsReceived; the rest as
    // a looper's.
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    // [application thread] Files to open: "refs" (entry_ref, one or more, in
    // the order given). Files dropped on a window from another program come
    // here, with "be:window" the title of the window they fell on. The
    // default does nothing.
    virtual void RefsReceived(BMessage* message);

    // The running program's file (from /proc/self/exe) and the signature given.
    status_t GetAppInfo(app_info* info) const;
    const char* Signature() const { return fSignature.c_str(); }

private:
    std::string fSignature;
};

// The application object, or null.
extern BApplication* be_app;
