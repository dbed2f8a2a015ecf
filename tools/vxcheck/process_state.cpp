/*
 * Reads the process's thread count from procfs and its live heap bytes from the allocator, so that
 * two readings can be compared. Under AddressSanitizer or ThreadSanitizer the heap figure comes
 * from the sanitizer runtime, otherwise from glibc. The thread count can also be polled until it
 * falls; the byte count is a single reading.
 */
#include "tools/vxcheck/process_state.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VXCHECK_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VXCHECK_SANITIZER_HEAP 1
#endif
#endif
#ifdef VXCHECK_SANITIZER_HEAP
// The sanitizers' runtimes keep this count; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

#include "tools/vxcheck/watchdog.h"

namespace vxcheck {

int32_t ThreadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int32_t count = 0;
    while (dirent* entry = readdir(tasks)) {
        // Skips "." and ".."; each other entry is one thread, the caller included.
        if (entry->d_name[0] != '.')
            count++;
    }
    closedir(tasks);
    return count;
}

int64_t AllocatedBytes() {
#ifdef VXCHECK_SANITIZER_HEAP
    // The sanitizers replace the heap; theirs keeps the count.
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out blocks that malloc took straight from mmap; hblkhd adds them, so large
    // buffers count too.
    return int64_t(info.uordblks + info.hblkhd);
#endif
}

int32_t WaitForThreadCount(int32_t wanted, int32_t timeoutMs) {
    const int64_t end = NowMicroseconds() + int64_t(timeoutMs) * 1000;
    int32_t count = ThreadCount();
    // A failed count of -1 also ends the loop when `wanted` is 0 or more, and is returned as it
    // is.
    while (count > wanted && NowMicroseconds() < end) {
        usleep(5000);
        count = ThreadCount();
    }
    return count;
}

} // namespace vxcheck
