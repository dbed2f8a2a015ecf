// The engine image as a host loads it (load_add_on, get_image_symbol
// "get_plugin_list", instantiate ...), and FFTVisual's own member functions
// reached through the image's symbol table, so that the tests run the image's
// code rather than a copy of it.
#pragma once

#include <string>
#include <vector>

#include "engine/FFTVisual.h"
#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"

class EngineImage {
public:
    // [any thread] The image, loaded once per process.
    static EngineImage& Get();

    image_id Image() const { return fImage; }
    plugin_descriptor** PluginList() const { return fList; }
    // The address of a function of the image by its demangled name, e.g.
    // "FFTVisual::GetSubscriberCount(int)"; fails the test when missing.
    void* Function(const std::string& demangled) const;

private:
    EngineImage();
    image_id fImage = -1;
    plugin_descriptor** fList = nullptr;
    std::vector<std::pair<std::string, uintptr_t>> fFunctions;
    uintptr_t fBase = 0;
};

// Calls a non-virtual member function of the image on `engine`.
template <typename Result, typename... Args>
Result call_engine(FFTVisual* engine, const char* demangled, Args... args) {
    auto function = reinterpret_cast<Result (*)(FFTVisual*, Args...)>(EngineImage::Get().Function(demangled));
    return function(engine, args...);
}

// Reads the fields of an engine (a friend of FFTVisual).
struct FFTVisualInspector {
    static sem_id Semaphore(const FFTVisual* e, int index) {
        const sem_id sems[] = {e->fDirectSem,  e->fIndirectSem, e->fMiniSem,    e->fIndependentSem,
                               e->fDirectLock, e->fDataLock,    e->fConnectLock};
        return sems[index];
    }
    static sem_id DataLock(const FFTVisual* e) { return e->fDataLock; }
    static sem_id MiniSem(const FFTVisual* e) { return e->fMiniSem; }
    static sem_id IdleSem(const FFTVisual* e, int32 cell) { return e->fCellIdleSems[cell]; }
    // The semaphore the cell's thread waits on for its next frame.
    static sem_id CellStart(const FFTVisual* e, int32 cell) {
        return e->fCellShared[cell].load() ? e->fMiniSem : e->fCellIdleSems[cell];
    }
    static sem_id IndependentSem(const FFTVisual* e) { return e->fIndependentSem; }
    static thread_id MiniThread(const FFTVisual* e, int32 cell) { return e->fMiniThreads[cell]; }
    static thread_id IndependentThread(const FFTVisual* e) { return e->fIndependentThread; }
    static BBitmap* Bitmap(const FFTVisual* e) { return e->fBitmap; }
    static mini_screen MiniMode(const FFTVisual* e) { return e->fMiniMode; }
    static bool Quitting(const FFTVisual* e) { return e->fQuitting; }
    static bool Connected(const FFTVisual* e) { return e->fConnected; }
    static const clipping_rect* ClipList(const FFTVisual* e) { return e->fClipList; }
    static int32 ClipCount(const FFTVisual* e) { return e->fClipCount; }
    static clipping_rect WindowBounds(const FFTVisual* e) { return e->fWindowBounds; }
    static const subscriber_list* Cell(const FFTVisual* e, int32 cell) { return e->fCells[cell]; }
    static const subscriber_list* Cursor(const FFTVisual* e, int32 cell) { return e->fCursors[cell]; }
    static const subscriber_list* Independent(const FFTVisual* e) { return e->fIndependent; }
    static const image_node* Images(const FFTVisual* e) { return e->fAddOnImages; }
    static const handler_node* Handlers(const FFTVisual* e) { return e->fHandlers; }
    static const mini_thread_args& MiniArgs(const FFTVisual* e, int32 cell) { return e->fMiniArgs[cell]; }
};
