// The tests' end of the recording plug-ins: every call the engine makes into a
// recording instance is kept here, and the answers of its drawing slots are
// whatever the running test says. Shared by the test executable and every copy
// of the recording plug-in image, so all of them see one record.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interface/plugin_interface.h"
#include "platform/kernel/OS.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

enum class Slot {
    Instantiate,
    Destroy,
    FileChanged,
    Configure,
    ScreenModified,
    Restart,
    WindowFilter,
    Direct
};

const char* slot_name(Slot slot);

struct RecordedCall {
    Slot slot;
    int32 instance = 0;   // 1, 2 ... in order of instantiation
    void* data = nullptr; // the instance pointer
    std::string plugin;   // the descriptor's id
    std::string image;    // the file name of the image that made the instance
    thread_id thread = -1;
    std::string threadName;
    bool afterDestroy = false; // the instance was already destroyed: always a fault
    bool opsNull = false;      // Destroy: called with a null table
    // Restart, Direct: the first byte of the region
    void* bits = nullptr;
    // WindowFilter, Direct
    const short* samples = nullptr;
    std::vector<int16> frame;
    int32 count = 0;
    // ScreenModified
    BRect rect;
    int32 space = 0;
    int32 mode = 0;
    int32 cell = 0;
    // FileChanged
    std::string path;
};

// What the recording instances do. Set by a test before it feeds blocks.
struct RecorderBehaviour {
    // Answers of the drawing slots; null answers 0.
    std::function<int32(const RecordedCall&)> direct;
    std::function<int32(const RecordedCall&)> windowFilter;
    // Called inside direct before it answers, outside the record's lock (for
    // tests that hold a frame up).
    std::function<void(const RecordedCall&)> inDirect;
    // Called inside screen_modified after it is recorded, outside the record's
    // lock (for tests that hold up a change of the picture).
    std::function<void(const RecordedCall&)> inScreenModified;
    // Direct paints pattern_pixel over the instance's cell rectangle (as told by
    // its latest screen_modified) in the region it is handed.
    bool paint = false;
};

class Recorder {
public:
    static Recorder& Get();

    // Forgets every call and instance and restores the default behaviour.
    void Reset();
    void SetBehaviour(const RecorderBehaviour& behaviour);
    std::vector<RecordedCall> Calls();
    // The calls of one slot, in order.
    std::vector<RecordedCall> Calls(Slot slot);
    void ClearCalls();
    int32 LiveInstances();

    // The plug-in side, called by the recording images' slots.
    void* Instantiate(const char* plugin, const char* image);
    void Destroy(visual_ops* ops, void* data);
    void FileChanged(void* data, const char* path);
    void Configure(void* data);
    void ScreenModified(void* data, BRect rect, int32 space, int32 mode, int32 cell);
    void Restart(void* data, void* bits);
    int32 WindowFilter(void* data, const short* samples, const short* frame, int32 count);
    int32 Direct(void* data, void* bits, const short* samples, const short* frame, int32 count);

private:
    struct Instance;
    std::mutex fLock;
    std::vector<RecordedCall> fCalls;
    std::vector<Instance*> fInstances;
    RecorderBehaviour fBehaviour;

    RecordedCall Record(Slot slot, void* data);
    Instance* InstanceOf(void* data);
};

// The raw pixel value the painting instances store at (x, y) of `cell`: it
// differs from cell to cell and from one row and column to the next, and uses
// every bit of the space's pixel (the alpha bit set where the space has one).
uint32 pattern_pixel(int32 cell, int32 x, int32 y, color_space space);

// The configuration view the recording instances answer (never drawn or used).
BView* recorded_configure_view();
