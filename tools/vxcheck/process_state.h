// What a clean destroy must give back: the threads and the memory of the
// process, measured before and after.
#pragma once

#include <cstdint>

namespace vxcheck {

// [any thread] Threads the process has now.
int32_t ThreadCount();

// [any thread] Bytes the heap has handed out and not had back.
int64_t AllocatedBytes();

// [any thread] Waits up to `timeoutMs` for the thread count to fall to
// `wanted`; the last count seen.
int32_t WaitForThreadCount(int32_t wanted, int32_t timeoutMs);

} // namespace vxcheck
