// The engine the control panel serves: the latest one, `win`. The panel holds it
// for the length of one call, so that a teardown running on another thread
// waits for that call instead of deleting the engine under it.
#pragma once

#include <atomic>

#include "engine/FFTVisual.h"
#include "engine/LiveEngines.h"

class PanelEngine {
public:
    // [any thread] Never blocks beyond a short internal lock.
    PanelEngine() : fEngine(std::atomic_ref<FFTVisual*>(win).load()), fCall(fEngine) {}
    // An engine given by address (the one a list registered with); refused when
    // it is gone.
    explicit PanelEngine(FFTVisual* engine) : fEngine(engine), fCall(fEngine) {}

    // False without an engine, or once its teardown began.
    explicit operator bool() const { return bool(fCall); }
    FFTVisual* operator->() const { return fEngine; }
    FFTVisual* Get() const { return fCall ? fEngine : nullptr; }

private:
    FFTVisual* fEngine;
    EngineCall fCall;
};
