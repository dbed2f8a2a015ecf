// For benchmarks that keep state across their runs (an engine, the window
// server's threads): vxbench calls every registered function once, in the
// order registered, after the last benchmark ran and before the program's
// exit handlers, which must not meet such state still running.
#pragma once

// [main thread, at static initialisation] Registers `end`. Through VX_BENCH_AT_RUN_END.
class AtRunEnd {
public:
    explicit AtRunEnd(void (*end)());
};

#define VX_BENCH_AT_RUN_END(name, function) static const AtRunEnd name##_at_run_end(function)
