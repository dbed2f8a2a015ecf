// The engine image as a host loads it (load_add_on, get_image_symbol
// "get_plugin_list", instantiate ...), and FFTVisual's own member functions
// reached through the image's symbol table (typed, see
// tests/support/EngineMethods.h), so that the tests run the image's code
// rather than a copy of it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/FFTVisual.h"
#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"
#include "tests/support/EngineMethods.h"
#include "tests/support/ImageSymbols.h"

class EngineImage {
public:
    // [any thread] The image, loaded once per process.
    static EngineImage& Get();

    image_id Image() const { return fImage; }
    plugin_descriptor** PluginList() const { return fList; }
    // The image's functions found through its symbol table.
    const ImageFunctions& Functions() const { return fFunctions; }

private:
    EngineImage();
    image_id fImage = -1;
    plugin_descriptor** fList = nullptr;
    ImageFunctions fFunctions;
};

// Fails the test (and stops it: the call would jump to null) when the image
// lacks the function.
template <typename Function> Function engine_function_or_fail(Function function, const char* method) {
    if (!function) {
        ADD_FAILURE() << "the engine image has no function FFTVisual::" << method;
        abort();
    }
    return function;
}

// FFTVisual's member `method` in the loaded image, typed from its declaration;
// call it with the engine first: TEST_ENGINE_METHOD(GetPluginCount)(engine).
#define TEST_ENGINE_METHOD(method)                                                                           \
    engine_function_or_fail(ENGINE_METHOD(EngineImage::Get().Functions(), method), #method)
#define TEST_ENGINE_OVERLOAD(method, ...)                                                                    \
    engine_function_or_fail(ENGINE_OVERLOAD(EngineImage::Get().Functions(), method, __VA_ARGS__), #method)

// Reads the fields of an engine (a friend of FFTVisual).
struct FFTVisualInspector {
    static sem_id Semaphore(const FFTVisual* e, int index) {
        const sem_id sems[] = {e->fCrew.cellsDone,     e->fCrew.separateDone, e->fCrew.evenStart,
                               e->fCrew.separateStart, e->fDirectLock,        e->fDataLock,
                               e->fConnectLock};
        return sems[index];
    }
    static sem_id DataLock(const FFTVisual* e) { return e->fDataLock; }
    static sem_id MiniSem(const FFTVisual* e) { return e->fCrew.evenStart; }
    static sem_id IdleSem(const FFTVisual* e, int32 cell) { return e->fCrew.cellIdle[cell]; }
    static sem_id MiniSemOdd(const FFTVisual* e) { return e->fCrew.oddStart; }
    // The semaphore the cell's thread waits on for its next frame.
    static sem_id CellStart(const FFTVisual* e, int32 cell) {
        if (!e->fCrew.cellShared[cell].load())
            return e->fCrew.cellIdle[cell];
        return e->fCrew.nextTurn == 0 ? e->fCrew.evenStart : e->fCrew.oddStart;
    }
    static sem_id IndependentSem(const FFTVisual* e) { return e->fCrew.separateStart; }
    static thread_id MiniThread(const FFTVisual* e, int32 cell) { return e->fCrew.cellThreads[cell]; }
    static thread_id IndependentThread(const FFTVisual* e) { return e->fCrew.separateThread; }
    static BBitmap* Bitmap(const FFTVisual* e) { return e->fBitmap; }
    static mini_screen MiniMode(const FFTVisual* e) { return e->fMiniMode; }
    static bool Quitting(const FFTVisual* e) { return e->fQuitting; }
    static bool Connected(const FFTVisual* e) { return e->fLink.connected; }
    static const clipping_rect* ClipList(const FFTVisual* e) { return e->fLink.clipList; }
    static int32 ClipCount(const FFTVisual* e) { return e->fLink.clipCount; }
    static clipping_rect WindowBounds(const FFTVisual* e) { return e->fLink.windowBounds; }
    static const subscriber_list* Cell(const FFTVisual* e, int32 cell) { return e->fChains.cells[cell]; }
    static const subscriber_list* Cursor(const FFTVisual* e, int32 cell) { return e->fChains.cursors[cell]; }
    static const subscriber_list* Independent(const FFTVisual* e) { return e->fChains.separate; }
    static const image_node* Images(const FFTVisual* e) { return e->fShelf.images; }
    static const handler_node* Handlers(const FFTVisual* e) { return e->fHandlers.head; }
    static const mini_thread_args& MiniArgs(const FFTVisual* e, int32 cell) {
        return e->fCrew.cellArgs[cell];
    }
};
