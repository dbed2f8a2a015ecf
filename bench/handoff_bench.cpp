// The frame hand-off: 64 cell threads and one separate-window thread, each
// parked until a frame starts, all of them collected before it ends.
//
// "SemaphoreHandOff" is the engine's own hand-off (engine/frame_handoff.h)
// on the platform's counting semaphores, with every cell in use: one unit for
// the separate thread, one unit on each cell thread's own start semaphore,
// the 64 cells' units collected at once, then the separate thread's one. "FutexHandOff", its baseline, wakes
// and collects as many threads with nothing but two futexes: a generation counter they wait on and a done
// counter the last of them wakes the frame's thread with. Neither does any drawing: the figure is the cost of
// the hand-off alone.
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
        : fCells(threads - 1), fIndependent(create_sem(0, "Independant window sem")),
          fDirect(create_sem(0, "direct sem")), fIndirect(create_sem(0, "indirect sem")) {
        for (Cell& cell : fCells) {
            cell.owner = this;
            cell.start = create_sem(0, "cell start sem");
            fThreads.push_back(spawn_thread(CellLoop, "Mini Window Thread", B_DISPLAY_PRIORITY, &cell));
            fStarts.push_back(cell.start);
        }
        fThreads.push_back(spawn_thread(SeparateLoop, "Separate Window Thread", B_DISPLAY_PRIORITY, this));
        for (thread_id thread : fThreads)
            resume_thread(thread);
    }

    // Deleting the semaphores ends every loop.
    ~SemaphoreFrames() {
        for (sem_id sem : fStarts)
            delete_sem(sem);
        for (sem_id sem : {fIndependent, fDirect, fIndirect})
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
        for (sem_id sem : fStarts) {
            if (sem < 0)
                return false;
        }
        return fIndependent >= 0 && fDirect >= 0 && fIndirect >= 0;
    }

    // [frame thread] As the engine's RenderFrame hands a frame over.
    void Frame() {
        run_frame(FrameHandOff{fIndependent, fDirect, fIndirect}, true, fStarts.data(),
                  int32(fStarts.size()));
    }

private:
    struct Cell {
        SemaphoreFrames* owner = nullptr;
        sem_id start = -1;
    };

    static status_t CellLoop(void* data) {
        auto* cell = static_cast<Cell*>(data);
        while (await_frame(cell->start))
            finish_frame(cell->owner->fDirect);
        return B_OK;
    }

    static status_t SeparateLoop(void* data) {
        auto* self = static_cast<SemaphoreFrames*>(data);
        while (await_frame(self->fIndependent))
            finish_frame(self->fIndirect);
        return B_OK;
    }

    std::vector<Cell> fCells; // never resized: the threads hold pointers into it
    std::vector<sem_id> fStarts;
    sem_id fIndependent, fDirect, fIndirect;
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

} // namespace

// The argument is the number of threads woken per frame, the separate one
// included. 65 threads on a shared machine vary from run to run, so each side
// runs three times and the ratio takes the medians.
BENCHMARK(SemaphoreHandOff)->Arg(kEngineThreads)->UseRealTime()->Repetitions(3);
BENCHMARK(FutexHandOff)->Arg(kEngineThreads)->UseRealTime()->Repetitions(3);
VX_BENCH_BASELINE(SemaphoreHandOff, FutexHandOff);
