// The short pass: `vxbench --short` (or VX_BENCH_SHORT=1 in the environment)
// runs every benchmark once, briefly, so that CI keeps them all building and
// running; its times are not meant to be read.
#pragma once

// [any thread, after main has begun] True in a short pass.
bool bench_short();
