#include "TurnLimits.h"

#include "platform/support/Errors.h"

namespace vxshell {

TurnLimits::TurnLimits() : fTimer("turn", true) {}

int32 TurnLimits::CheckCell() {
    if (fTimeLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fSongCount = 0;
            fTimer.Reset();
        } else if (fTimer.ElapsedTime() > fTimeLimit * 1000) {
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return CheckSongs();
}

int32 TurnLimits::CheckWindow() {
    if (fTimeLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fTimer.Reset();
            fTimer.Resume();
        } else if (fTimer.ElapsedTime() > fTimeLimit * 1000) {
            fTimer.Suspend();
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return CheckSongs();
}

int32 TurnLimits::CheckSongs() {
    if (fSongLimit > 0) {
        if (fYielded) {
            fYielded = false;
            fSongCount = 0;
            fTimer.Reset();
        }
        if (fSongCount >= fSongLimit) {
            fYielded = true;
            return B_TIMED_OUT;
        }
    }
    return B_OK;
}

void TurnLimits::SetLimits(int32 songs, int64 milliseconds) {
    if (songs != fSongLimit)
        fSongCount = 0;
    fSongLimit = songs;
    if (milliseconds != fTimeLimit)
        fTimer.Reset();
    fTimeLimit = milliseconds;
}

} // namespace vxshell
