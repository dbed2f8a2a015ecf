/*
 * Keeps a log of the calls made into the recording plug-ins, together with the instances they were
 * made on. A slot call takes the lock, is stamped with its thread and instance by Record, and is
 * appended to the log, from which tests take copies. The test's own functions are copied under the
 * lock but run after it is released, so they may block or use the recorder themselves. A destroyed
 * instance stays listed until Reset, which is how a call that comes too late is recognised.
 */
#include "tests/engine/recorder/Recorder.h"

#include <algorithm>

#include "platform/graphics/PixelFormat.h"

// The rectangle, space and cell are those of the latest screen_modified; screenKnown tells whether
// there has been one.
struct Recorder::Instance {
    int32 serial = 0;
    std::string plugin;
    std::string image;
    bool alive = true;
    BRect rect;
    int32 space = 0;
    int32 cell = 0;
    bool screenKnown = false;
};

// The enum value is the index, so the names must stay in the order of Slot.
const char* slot_name(Slot slot) {
    static const char* const kNames[] = {"instantiate",     "destroy", "file_changed",  "configure",
                                         "screen_modified", "restart", "window_filter", "direct"};
    return kNames[int(slot)];
}

// Allocated once and not deleted, so a thread that still calls in while the process exits finds it
// intact.
Recorder& Recorder::Get() {
    static Recorder* recorder = new Recorder;
    return *recorder;
}

// Serials start at 1 again afterwards. An instance the engine still holds becomes unknown here,
// and its next call is recorded with serial 0 and afterDestroy set.
void Recorder::Reset() {
    std::lock_guard guard(fLock);
    fCalls.clear();
    for (Instance* instance : fInstances)
        delete instance;
    fInstances.clear();
    fBehaviour = RecorderBehaviour();
}

// A slot call that has already copied its functions finishes with the old ones.
void Recorder::SetBehaviour(const RecorderBehaviour& behaviour) {
    std::lock_guard guard(fLock);
    fBehaviour = behaviour;
}

std::vector<RecordedCall> Recorder::Calls() {
    std::lock_guard guard(fLock);
    return fCalls;
}

std::vector<RecordedCall> Recorder::Calls(Slot slot) {
    std::lock_guard guard(fLock);
    std::vector<RecordedCall> calls;
    std::copy_if(fCalls.begin(), fCalls.end(), std::back_inserter(calls),
                 [slot](const RecordedCall& call) { return call.slot == slot; });
    return calls;
}

// Instances, serials and behaviour stay, so a test can clear between frames without disturbing
// what is loaded.
void Recorder::ClearCalls() {
    std::lock_guard guard(fLock);
    fCalls.clear();
}

int32 Recorder::LiveInstances() {
    std::lock_guard guard(fLock);
    return int32(std::count_if(fInstances.begin(), fInstances.end(), [](Instance* i) { return i->alive; }));
}

// Compares addresses and does not read through data, so a null or stale pointer simply finds
// nothing. The caller holds fLock.
Recorder::Instance* Recorder::InstanceOf(void* data) {
    for (Instance* instance : fInstances) {
        if (instance == data)
            return instance;
    }
    return nullptr;
}

// [caller holds fLock]
RecordedCall Recorder::Record(Slot slot, void* data) {
    RecordedCall call;
    call.slot = slot;
    call.data = data;
    // find_thread(nullptr) is the calling thread, which is the one the engine ran the slot on.
    call.thread = find_thread(nullptr);
    thread_info info;
    if (get_thread_info(call.thread, &info) == B_OK)
        call.threadName = info.name;
    if (Instance* instance = InstanceOf(data)) {
        call.instance = instance->serial;
        call.plugin = instance->plugin;
        call.image = instance->image;
        call.afterDestroy = !instance->alive;
        call.cell = instance->cell;
    } else {
        // A pointer that no listed instance has, null included, is marked like a call after
        // destroy.
        call.afterDestroy = true;
    }
    return call;
}

void* Recorder::Instantiate(const char* plugin, const char* image) {
    std::lock_guard guard(fLock);
    Instance* instance = new Instance;
    // Entries leave the list only in Reset, so destroyed ones still count: with two made and both
    // destroyed, the next is 3.
    instance->serial = int32(fInstances.size()) + 1;
    instance->plugin = plugin;
    instance->image = image;
    // Must come before Record, which would otherwise not find the instance and would mark its
    // first call as afterDestroy.
    fInstances.push_back(instance);
    fCalls.push_back(Record(Slot::Instantiate, instance));
    return instance;
}

void Recorder::Destroy(visual_ops* ops, void* data) {
    std::lock_guard guard(fLock);
    // Recorded before alive is cleared, so a first destroy has afterDestroy false and a second one
    // has it true.
    RecordedCall call = Record(Slot::Destroy, data);
    call.opsNull = ops == nullptr;
    fCalls.push_back(call);
    if (Instance* instance = InstanceOf(data))
        instance->alive = false;
}

void Recorder::FileChanged(void* data, const char* path) {
    std::lock_guard guard(fLock);
    RecordedCall call = Record(Slot::FileChanged, data);
    call.path = path ? path : "";
    fCalls.push_back(call);
}

void Recorder::Configure(void* data) {
    std::lock_guard guard(fLock);
    fCalls.push_back(Record(Slot::Configure, data));
}

void Recorder::ScreenModified(void* data, BRect rect, int32 space, int32 mode, int32 cell) {
    std::function<void(const RecordedCall&)> inScreenModified;
    RecordedCall call;
    {
        std::lock_guard guard(fLock);
        call = Record(Slot::ScreenModified, data);
        call.rect = rect;
        call.space = space;
        call.mode = mode;
        // Replaces the cell that Record filled in, which is still the previous one.
        call.cell = cell;
        fCalls.push_back(call);
        if (Instance* instance = InstanceOf(data)) {
            instance->rect = rect;
            instance->space = space;
            instance->cell = cell;
            instance->screenKnown = true;
        }
        inScreenModified = fBehaviour.inScreenModified;
    }
    if (inScreenModified)
        inScreenModified(call);
}

void Recorder::Restart(void* data, void* bits) {
    std::lock_guard guard(fLock);
    RecordedCall call = Record(Slot::Restart, data);
    call.bits = bits;
    fCalls.push_back(call);
}

int32 Recorder::WindowFilter(void* data, const short* samples, const short* frame, int32 count) {
    std::function<int32(const RecordedCall&)> answer;
    RecordedCall call;
    {
        std::lock_guard guard(fLock);
        call = Record(Slot::WindowFilter, data);
        call.samples = samples;
        call.count = count;
        // The frame's values are copied, but samples is kept as a bare pointer: enough to compare
        // addresses, while reading it needs the block still alive.
        if (frame && count > 0)
            call.frame.assign(frame, frame + count);
        fCalls.push_back(call);
        answer = fBehaviour.windowFilter;
    }
    return answer ? answer(call) : 0;
}

namespace {

// The region is taken as tightly packed rows from its first byte. The rectangle's edges are
// inclusive: right 159 gives 160 pixels, or 320 bytes a row at 2 bytes a pixel.
void paint(uint8* bits, const BRect& rect, color_space space, int32 cell) {
    const int32 width = int32(rect.right) + 1;
    const int32 height = int32(rect.bottom) + 1;
    const int32 rowBytes = width * bytes_per_pixel(space);
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            write_pixel(bits + intptr_t(y) * rowBytes, x, space, pattern_pixel(cell, x, y, space));
    }
}

} // namespace

int32 Recorder::Direct(void* data, void* bits, const short* samples, const short* frame, int32 count) {
    std::function<int32(const RecordedCall&)> answer;
    std::function<void(const RecordedCall&)> inDirect;
    RecordedCall call;
    {
        std::lock_guard guard(fLock);
        call = Record(Slot::Direct, data);
        call.bits = bits;
        call.samples = samples;
        call.count = count;
        if (frame && count > 0)
            call.frame.assign(frame, frame + count);
        fCalls.push_back(call);
        answer = fBehaviour.direct;
        inDirect = fBehaviour.inDirect;
        Instance* instance = InstanceOf(data);
        // Painting comes before inDirect, so a test that holds the frame up there already finds
        // the pixels in place. It runs under the lock, so cells paint one after another.
        if (fBehaviour.paint && instance && instance->screenKnown)
            paint(static_cast<uint8*>(bits), instance->rect, color_space(instance->space), instance->cell);
    }
    if (inDirect)
        inDirect(call);
    return answer ? answer(call) : 0;
}

// The shift folds the high bits into the low ones, as B_CMAP8 keeps just eight of them. Pixel (0,
// 0) of cell 0 mixes to 0 and is stored as 0 in B_CMAP8, 0x8000 in B_RGBA15 and 0xff000000 in the
// default case.
uint32 pattern_pixel(int32 cell, int32 x, int32 y, color_space space) {
    const uint32 value = uint32(cell) * 0x9e3779b1u ^ uint32(x) * 0x85ebca6bu ^ uint32(y) * 0xc2b2ae35u;
    const uint32 mixed = value ^ (value >> 15);
    switch (space) {
    case B_CMAP8:
        return mixed & 0xff;
    case B_RGB15:
        return mixed & 0x7fff;
    case B_RGBA15:
        return (mixed & 0x7fff) | 0x8000;
    case B_RGB16:
        return mixed & 0xffff;
    default:
        return (mixed & 0x00ffffff) | 0xff000000;
    }
}

BView* recorded_configure_view() {
    static char view;
    return reinterpret_cast<BView*>(&view);
}
