// The turn limits of one instance: a turn is the blocks drawn in a row, and it
// ends after a number of song changes or a time, whichever the user set.
// Not locked: the instance's window lock guards it.
#pragma once

#include "platform/support/StopWatch.h"
#include "platform/support/SupportDefs.h"

namespace vxshell {

class TurnLimits {
public:
    // The stopwatch runs from here, so the first turn includes the wait before
    // the first block.
    TurnLimits();

    // B_OK to draw this block, B_TIMED_OUT when the turn is over. The next
    // call after a B_TIMED_OUT starts a new turn. In a cell a new turn counts
    // songs from 0; in the own window the stopwatch stands still while the
    // turn is given away, and the songs already counted stay.
    int32 CheckCell();
    int32 CheckWindow();

    void SongChanged() { fSongCount++; }
    // 0 means no limit. A changed limit starts its count again.
    void SetLimits(int32 songs, int64 milliseconds);
    int32 SongLimit() const { return fSongLimit; }
    int64 TimeLimit() const { return fTimeLimit; }

private:
    int32 CheckSongs();

    BStopWatch fTimer;
    int32 fSongCount = 0;
    int32 fSongLimit = 0;
    int64 fTimeLimit = 0;
    bool fYielded = false;
};

} // namespace vxshell
