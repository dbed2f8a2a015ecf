// Pairs each measured figure with its baseline. vxbench prints, after the
// usual table, one line per figure: its time as a multiple of the baseline's
// time with the same arguments, both measured in the same run.
#pragma once

#include <string>

// Declares `subject` and `baseline` (benchmark names without arguments) a
// pair: every run "subject/ARGS" is compared with the run "baseline/ARGS";
// how either is timed (real time, a minimum time) is not part of the name.
// Used at static initialisation, through VX_BENCH_BASELINE.
class BaselineFor {
public:
    BaselineFor(const std::string& subject, const std::string& baseline);
};

#define VX_BENCH_BASELINE(subject, baseline) static const BaselineFor subject##_baseline(#subject, #baseline)
