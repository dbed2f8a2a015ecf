#include "host/vxplay/quit_deadline.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace vxplay {

QuitDeadline::QuitDeadline(int status) {
    fWatch = std::thread([this, status] {
        std::unique_lock lock(fLock);
        if (fDone.wait_for(lock, std::chrono::seconds(kQuitSeconds), [this] { return fFinished; }))
            return;
        std::fflush(nullptr);
        std::fprintf(stderr,
                     "vxplay: a window still does not close after %d s (a plug-in's call that does not "
                     "return?); ending without it\n",
                     kQuitSeconds);
        _exit(status == 0 ? 1 : status);
    });
}

QuitDeadline::~QuitDeadline() {
    {
        std::lock_guard lock(fLock);
        fFinished = true;
    }
    fDone.notify_all();
    fWatch.join();
}

} // namespace vxplay
