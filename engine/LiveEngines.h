// The engines that exist, and the host calls inside each of them. A host may
// call filter on its audio thread while another thread destroys the engine;
// the teardown retires the engine here first, waits for the calls already
// inside, and every later call is refused without touching the engine.
#pragma once

class FFTVisual;

// [host thread, construction] The engine accepts host calls from now on.
void AdmitEngine(FFTVisual* engine);
// [any host thread] True when `engine` exists and accepts calls; it then stays
// until LeaveEngine. False for a retired, deleted or unknown pointer. Never
// waits for anything but a short internal lock.
bool EnterEngine(FFTVisual* engine);
void LeaveEngine(FFTVisual* engine);
// [host thread, teardown] Refuses further calls and waits until every call
// inside has left. The engine must not be entered by the calling thread.
void RetireEngine(FFTVisual* engine);

// Scoped form of EnterEngine / LeaveEngine.
class EngineCall {
public:
    explicit EngineCall(FFTVisual* engine) : fEngine(EnterEngine(engine) ? engine : nullptr) {}
    ~EngineCall() {
        if (fEngine)
            LeaveEngine(fEngine);
    }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;
    explicit operator bool() const { return fEngine != nullptr; }

private:
    FFTVisual* fEngine;
};
