// Frames as the engine's render threads deliver them: 64 cell threads, each
// with an instance of its own, told their cell with screen_modified and then
// drawing with direct, while the separate-window thread walks its chain with
// window_filter and the host thread announces songs. Every buffer handed over
// is guarded (guarded_buffer.h); every call is timed (watchdog.h).

#include <barrier>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"
#include "tools/vxcheck/checks.h"
#include "tools/vxcheck/guarded_buffer.h"
#include "tools/vxcheck/process_state.h"
#include "tools/vxcheck/report.h"
#include "tools/vxcheck/watchdog.h"

namespace vxcheck {

namespace {

constexpr int kCellThreads = 64;
constexpr int kWindowInstances = 4;

// The screen's colour spaces, each of which the engine's picture takes on.
const color_space kSpaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};
// The engine's own picture, and a full screen whose sides are no multiple of 8.
const struct { int32 width, height; } kPictures[] = {{640, 480}, {1366, 768}};

const char* SpaceName(color_space space) {
    switch (space) {
    case B_CMAP8:
        return "B_CMAP8";
    case B_RGB15:
        return "B_RGB15";
    case B_RGBA15:
        return "B_RGBA15";
    case B_RGB16:
        return "B_RGB16";
    case B_RGB32:
        return "B_RGB32";
    default:
        return "?";
    }
}

// What the engine makes of an answer: 0 keeps the turn, B_TIMED_OUT passes it
// on, -1 removes the instance. Anything else also removes it, but is no
// answer the interface defines.
bool KnownAnswer(int32 answer) {
    return answer == B_OK || answer == B_TIMED_OUT || answer == B_ERROR;
}

struct Tally {
    std::atomic<int64_t> calls{0}, kept{0}, passed{0}, removed{0};
    std::string Text(const char* what) const {
        return std::to_string(calls.load()) + " calls of " + what + " (0: " + std::to_string(kept.load()) +
               ", B_TIMED_OUT: " + std::to_string(passed.load()) + ", -1: " + std::to_string(removed.load()) +
               ")";
    }
    void Count(int32 answer) {
        calls++;
        (answer == B_OK ? kept : answer == B_TIMED_OUT ? passed : removed)++;
    }
};

// One block and its frame, each in a read-only guarded buffer: `count`
// values, the frame's within -32767 .. 32767 as the transform makes them.
struct Block {
    std::unique_ptr<GuardedBuffer> samples, frame;
    int32 count = 0;
};

Block RandomBlock(std::mt19937& random) {
    Block block;
    block.count = 2 << std::uniform_int_distribution<int>(4, 12)(random);
    block.samples = std::make_unique<GuardedBuffer>(block.count * sizeof(int16), "the samples");
    block.frame = std::make_unique<GuardedBuffer>(block.count * sizeof(int16), "the frame");
    auto* samples = static_cast<int16*>(block.samples->Data());
    auto* frame = static_cast<int16*>(block.frame->Data());
    std::uniform_int_distribution<int> sample(-32768, 32767), value(-32767, 32767);
    for (int32 i = 0; i < block.count; i++) {
        samples[i] = int16(sample(random));
        frame[i] = int16(value(random));
    }
    block.samples->MakeReadOnly();
    block.frame->MakeReadOnly();
    return block;
}

// An instance the drive owns. Threads that end or replace it hold `lock`, so
// that the host thread's song notices never meet a destroy.
struct Instance {
    std::mutex lock;
    visual_ops* ops = nullptr;
    void* data = nullptr;
};

class Drive {
public:
    Drive(const plugin_descriptor& d, const CheckOptions& options) : fDescriptor(d), fOptions(options) {}

    bool Make(Instance& instance, Findings& findings) {
        std::lock_guard guard(instance.lock);
        void* data = nullptr;
        visual_ops* ops;
        {
            PluginCall call("instantiate", "null, null, 0, null");
            ops = fDescriptor.instantiate(&data, nullptr, nullptr, 0, nullptr);
        }
        if (!ops || !ops->direct || !ops->window_filter) {
            findings.Add("instantiate answered no table fit to draw");
            PluginCall call("destroy", "an instance that cannot draw");
            fDescriptor.destroy(ops, data);
            return false;
        }
        instance.ops = ops;
        instance.data = data;
        return true;
    }

    // True when destroy took longer than the budget.
    bool End(Instance& instance, const char* why) {
        std::lock_guard guard(instance.lock);
        if (!instance.ops)
            return false;
        PluginCall call("destroy", why);
        fDescriptor.destroy(instance.ops, instance.data);
        instance.ops = nullptr;
        instance.data = nullptr;
        return call.Late();
    }

    // One cell thread: every picture, space and split in turn, in step with
    // the other 63.
    void RunCell(int cell, Instance& instance, std::barrier<>& step) {
        std::mt19937 random(fOptions.seed * 977u + uint32_t(cell));
        bool restartDue = false;
        for (const auto& picture : kPictures) {
            for (color_space space : kSpaces) {
                for (mini_screen mode = 0; mode <= 3; mode++) {
                    step.arrive_and_wait();
                    DrawCell(cell, instance, picture.width, picture.height, space, mode, random, restartDue);
                }
            }
        }
        step.arrive_and_drop();
    }

    void RunWindows(std::vector<Instance>& instances, const std::atomic<bool>& cellsDone) {
        std::mt19937 random(fOptions.seed * 31u);
        for (int round = 0; round < 20 || !cellsDone.load(); round++) {
            const Block block = RandomBlock(random);
            for (size_t i = 0; i < instances.size(); i++) {
                Instance& instance = instances[i];
                if (!instance.ops && !Make(instance, fWindowFindings))
                    continue;
                int32 answer;
                {
                    PluginCall call("window_filter", "instance " + std::to_string(i) +
                                                         " of the separate chain, count " +
                                                         std::to_string(block.count));
                    answer = instance.ops->window_filter(
                        instance.data, static_cast<const short*>(block.samples->Data()),
                        static_cast<const short*>(block.frame->Data()), block.count, nullptr);
                    if (call.Late())
                        fWindowFindings.Add("window_filter took longer than " +
                                            std::to_string(CallBudgetMs()) + " ms");
                }
                fWindowTally.Count(answer);
                if (!KnownAnswer(answer))
                    fWindowFindings.Add("window_filter answered " + std::to_string(answer) +
                                        ", which is none of 0, B_TIMED_OUT and -1");
                // Any answer but 0 removes the instance in the same frame;
                // the drive then adds a new one for the next.
                if (answer != B_OK && End(instance, "after window_filter answered a failure"))
                    fWindowFindings.Add("destroy took longer than " + std::to_string(CallBudgetMs()) + " ms");
            }
        }
    }

    Findings fCellFindings, fWindowFindings;
    Tally fCellTally, fWindowTally;

private:
    void DrawCell(int cell, Instance& instance, int32 width, int32 height, color_space space,
                  mini_screen mode, std::mt19937& random, bool& restartDue) {
        const int32 cellWidth = width >> mode;
        const int32 cellHeight = height >> mode;
        const BRect frame(0, 0, float(cellWidth - 1), float(cellHeight - 1));
        const std::string where = std::string("space ") + SpaceName(space) + ", " + std::to_string(width) +
                                  "x" + std::to_string(height) + " picture, mode " + std::to_string(mode) +
                                  ", cell " + std::to_string(cell);
        auto tell = [&] {
            PluginCall call("screen_modified", where);
            instance.ops->screen_modified(instance.data, frame, space, mode, cell);
            if (call.Late())
                fCellFindings.Add("screen_modified took longer than " + std::to_string(CallBudgetMs()) +
                                  " ms (" + where + ")");
        };
        if (!instance.ops && !Make(instance, fCellFindings))
            return;
        tell();
        // Only the cells of the split draw; the others were told all the same.
        if (cell >= (1 << (2 * mode)))
            return;
        GuardedBuffer region(size_t(cellWidth) * size_t(cellHeight) * size_t(bytes_per_pixel(space)),
                             "the cell's region");
        for (int f = 0; f < fOptions.framesPerMode; f++) {
            if (!instance.ops) {
                if (!Make(instance, fCellFindings))
                    return;
                tell();
            }
            const Block block = RandomBlock(random);
            const std::string context = where + ", count " + std::to_string(block.count);
            if (restartDue && instance.ops->restart) {
                PluginCall call("restart", context);
                instance.ops->restart(instance.data, region.Data(), 0);
            }
            int32 answer;
            {
                PluginCall call("direct", context);
                answer = instance.ops->direct(
                    instance.data, region.Data(), static_cast<const short*>(block.samples->Data()),
                    static_cast<const short*>(block.frame->Data()), block.count, nullptr);
                if (call.Late())
                    fCellFindings.Add("direct took longer than " + std::to_string(CallBudgetMs()) + " ms (" +
                                      context + ")");
            }
            fCellTally.Count(answer);
            const std::string front = region.CheckFront();
            if (!front.empty())
                fCellFindings.Add("direct " + front + " (" + context + ")");
            if (!KnownAnswer(answer))
                fCellFindings.Add("direct answered " + std::to_string(answer) +
                                  ", which is none of 0, B_TIMED_OUT and -1 (" + context + ")");
            // Alone in its chain, an instance that passes its turn gets it
            // back at once, after restart; one that fails is destroyed here,
            // on its render thread, as the engine does.
            restartDue = answer == B_TIMED_OUT;
            if (answer != B_OK && answer != B_TIMED_OUT && End(instance, "after direct answered a failure"))
                fCellFindings.Add("destroy took longer than " + std::to_string(CallBudgetMs()) + " ms");
        }
    }

    const plugin_descriptor& fDescriptor;
    const CheckOptions& fOptions;
};

} // namespace

void CheckDrive(const CheckedPlugin& plugin, const CheckOptions& options) {
    const std::string cellsCheck = plugin.label + " cells";
    const std::string windowsCheck = plugin.label + " separate windows";
    const std::string endCheck = plugin.label + " destroy after frames";
    BeginCheck(cellsCheck + " and " + windowsCheck);
    const int32_t threadsBefore = ThreadCount();

    Drive drive(*plugin.descriptor, options);
    std::vector<Instance> cells(kCellThreads);
    std::vector<Instance> windows(kWindowInstances);
    for (Instance& instance : cells)
        drive.Make(instance, drive.fCellFindings);

    std::barrier step(kCellThreads);
    std::atomic<bool> cellsDone{false};
    std::vector<std::thread> threads;
    for (int cell = 0; cell < kCellThreads; cell++)
        threads.emplace_back([&, cell] { drive.RunCell(cell, cells[cell], step); });
    std::thread windowThread([&] { drive.RunWindows(windows, cellsDone); });

    // The host thread: a song change now and then, to every instance.
    std::atomic<bool> hostDone{false};
    std::thread host([&] {
        char path[] = "/nonexistent/song.flac";
        for (int song = 0; !hostDone.load(); song++) {
            for (std::vector<Instance>* chain : {&cells, &windows}) {
                for (Instance& instance : *chain) {
                    std::lock_guard guard(instance.lock);
                    if (instance.ops && instance.ops->file_changed) {
                        PluginCall call("file_changed", "song " + std::to_string(song));
                        instance.ops->file_changed(instance.data, path);
                    }
                }
            }
            usleep(20000);
        }
    });

    for (std::thread& thread : threads)
        thread.join();
    cellsDone = true;
    windowThread.join();
    hostDone = true;
    host.join();

    drive.fCellFindings.Report(
        cellsCheck, std::to_string(kCellThreads) + " threads at once, " + drive.fCellTally.Text("direct") +
                        " in 5 colour spaces, 2 picture sizes and 4 splits, each within "
                        "its region and time");
    drive.fWindowFindings.Report(windowsCheck, drive.fWindowTally.Text("window_filter") + ", each in time");

    BeginCheck(endCheck);
    Findings ending;
    for (std::vector<Instance>* chain : {&cells, &windows}) {
        for (Instance& instance : *chain) {
            if (drive.End(instance, "at the engine's teardown"))
                ending.Add("destroy took longer than " + std::to_string(CallBudgetMs()) + " ms");
        }
    }
    const int32_t left = WaitForThreadCount(threadsBefore, 3000);
    if (left > threadsBefore)
        ending.Add(std::to_string(left - threadsBefore) +
                   " threads still run after every instance was destroyed");
    ending.Report(endCheck,
                  std::to_string(kCellThreads + kWindowInstances) + " instances ended, with their threads");
}

} // namespace vxcheck
