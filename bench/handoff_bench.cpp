// The frame hand-off: 64 cell threads and one separate-window thread, each
// parked until a frame starts, all of them collected before it ends.
//
// "SemaphoreHandOff" is the engine's own hand-off (engine/frame_handoff.h)
// on the platform's counting semaphores, every cell in use: one unit for the
// separate thread, the turn's shared start semaphore's 64 units given as a
// tree (the frame thread gives kWakeFanOut, each woken cell passes as many
// on), 64 collected at once, then the separate thread's one.
//
// Baselines, all on raw futexes (bench/futex_frames.h), none drawing: the
// figure is the cost of the hand-off alone.
//   "FutexTreeHandOff": the floor, as many threads woken as the same tree
//                       (kWakeFanOut per step) and collected on a done counter;
//   "FutexHandOff":     the old baseline, the same threads woken flat, all in
//                       one call by the frame thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/baseline.h"
#include "bench/futex_frames.h"
#include "engine/frame_handoff.h"
#include "platform/kernel/OS.h"

namespace {

// The engine's threads: the cells' and the separate window's.
constexpr int32 kEngineThreads = 65;

// The engine's semaphores and threads, with the render threads' loops
// reduced to the hand-off.
class SemaphoreFrames {
public:
    explicit SemaphoreFrames(int32 threads)
        : fCellThreads(threads - 1), fMini{create_sem(0, "mini window sem"),
                                           create_sem(0, "mini window sem (odd frames)")},
          fIndependent(create_sem(0, "Independant window sem")), fDirect(create_sem(0, "direct sem")),
          fIndirect(create_sem(0, "indirect sem")) {
        for (int32 cell = 0; cell < fCellThreads; cell++)
            fThreads.push_back(spawn_thread(CellLoop, "Mini Window Thread", B_DISPLAY_PRIORITY, this));
        fThreads.push_back(spawn_thread(SeparateLoop, "Separate Window Thread", B_DISPLAY_PRIORITY, this));
        for (thread_id thread : fThreads)
            resume_thread(thread);
    }

    // Deleting the semaphores ends every loop.
    ~SemaphoreFrames() {
        for (sem_id sem : {fMini[0], fMini[1], fIndependent, fDirect, fIndirect})
            delete_sem(sem);
        for (thread_id thread : fThreads) {
            status_t result;
            wait_for_thread(thread, &result);
        }
    }

    bool Valid() const {
        for (thread_id thread : fThreads) {
            if (thread < 0)
                return false;
        }
        return fMini[0] >= 0 && fMini[1] >= 0 && fIndependent >= 0 && fDirect >= 0 && fIndirect >= 0;
    }

    // [frame thread] As the engine's RenderFrame hands a frame over.
    void Frame() {
        run_frame(FrameHandOff{fMini[fTurn], fIndependent, fDirect, fIndirect, &fToWake, &fPace}, fFrameWaits,
                  true, fCellThreads, nullptr, 0);
        fTurn ^= 1;
    }

private:
    static status_t CellLoop(void* data) {
        auto* self = static_cast<SemaphoreFrames*>(data);
        // As the engine's cells: they look for the next start only in a one-cell frame.
        const bool mayLook = self->fCellThreads <= kLookingCells;
        WaitMemory waits;
        for (int turn = 0; await_frame(self->fMini[turn], waits, mayLook, &self->fPace); turn ^= 1) {
            pass_wake_on(self->fMini[turn], self->fToWake);
            finish_frame(self->fDirect, &self->fPace);
        }
        return B_OK;
    }

    static status_t SeparateLoop(void* data) {
        auto* self = static_cast<SemaphoreFrames*>(data);
        WaitMemory waits;
        while (await_frame(self->fIndependent, waits))
            finish_frame(self->fIndirect);
        return B_OK;
    }

    const int32 fCellThreads;
    sem_id fMini[2]; // the turns of even and odd frames
    sem_id fIndependent, fDirect, fIndirect;
    int fTurn = 0;
    WaitMemory fFrameWaits;
    std::atomic<int32> fToWake{0};
    FramePace fPace;
    std::vector<thread_id> fThreads;
};

template <class Frames> void HandOff(benchmark::State& state) {
    const int32 threads = int32(state.range(0));
    Frames frames(threads);
    if constexpr (requires { frames.Valid(); }) {
        if (!frames.Valid()) {
            state.SkipWithError("could not make the semaphores and threads");
            return;
        }
    }
    for (auto _ : state)
        frames.Frame();
    state.SetItemsProcessed(int64_t(state.iterations()) * threads);
}

void SemaphoreHandOff(benchmark::State& state) {
    HandOff<SemaphoreFrames>(state);
}

void FutexHandOff(benchmark::State& state) {
    HandOff<FutexFrames>(state);
}

struct FutexTreeFrames : FutexFrames {
    explicit FutexTreeFrames(int32 threads) : FutexFrames(threads, kWakeFanOut) {}
};

void FutexTreeHandOff(benchmark::State& state) {
    HandOff<FutexTreeFrames>(state);
}

} // namespace

// The argument is the number of threads woken per frame, the separate one
// included. 65 threads on a shared machine vary from run to run, so each side
// runs three times and the ratio takes the medians.
BENCHMARK(SemaphoreHandOff)->Arg(kEngineThreads)->UseRealTime()->Repetitions(3);
BENCHMARK(FutexTreeHandOff)->Arg(kEngineThreads)->UseRealTime()->Repetitions(3);
BENCHMARK(FutexHandOff)->Arg(kEngineThreads)->UseRealTime()->Repetitions(3);
VX_BENCH_BASELINE(SemaphoreHandOff, FutexTreeHandOff);
static const BaselineFor handOffAgainstFlatWake("SemaphoreHandOff", "FutexHandOff");
static const BaselineFor treeAgainstFlatWake("FutexTreeHandOff", "FutexHandOff");
