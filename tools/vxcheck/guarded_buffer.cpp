/*
 * Sets up memory regions whose overruns fault, and explains such faults afterwards. The
 * constructor reserves a run of inaccessible pages, opens all but the outermost two, pushes the
 * data against the upper one and fills the gap below it with a pattern that CheckFront later
 * compares. The address ranges are also copied into a slot of the global gRecords, so
 * DescribeGuardedAddress works from that table alone and needs no GuardedBuffer. The destructor
 * gives back both slot and mapping.
 */
#include "tools/vxcheck/guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace vxcheck {

namespace {

constexpr uint8_t kPattern = 0xA5;

// A fixed table the signal handler can read without locks. A slot is taken by
// setting `used`; its fields are written before and read after that flag.
struct GuardRecord {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> low{0}, high{0}, dataBegin{0}, dataEnd{0};
    std::atomic<const char*> what{nullptr};
};
constexpr int kRecordCount = 1024;
GuardRecord gRecords[kRecordCount];

size_t PageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

int TakeRecord(uintptr_t low, uintptr_t high, uintptr_t begin, uintptr_t end, const char* what) {
    for (int i = 0; i < kRecordCount; i++) {
        bool expected = false;
        GuardRecord& record = gRecords[i];
        if (record.used.load(std::memory_order_relaxed) ||
            !record.used.compare_exchange_strong(expected, true))
            continue;
        record.low = low;
        record.high = high;
        record.dataBegin = begin;
        record.dataEnd = end;
        record.what = what;
        return i;
    }
    return -1; // more buffers than slots: still guarded, only not named
}

} // namespace

GuardedBuffer::GuardedBuffer(size_t bytes, const char* what) : fSize(bytes) {
    const size_t page = PageSize();
    // Rounds up to whole pages. With 4096-byte pages, 5000 bytes need 2 data pages and a mapping
    // of 4; the data then starts 3192 bytes into the first data page. Zero bytes give no data
    // page, just the two guards.
    const size_t dataPages = (bytes + page - 1) / page;
    fMappingSize = (dataPages + 2) * page;
    void* mapping = mmap(nullptr, fMappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    fMapping = static_cast<uint8_t*>(mapping);
    uint8_t* first = fMapping + page;
    if (dataPages > 0 && mprotect(first, dataPages * page, PROT_READ | PROT_WRITE) != 0) {
        // A constructor that throws gets no destructor call, so the mapping must be released here.
        munmap(fMapping, fMappingSize);
        throw std::bad_alloc();
    }
    fData = first + dataPages * page - bytes;
    memset(first, kPattern, size_t(fData - first));
    fRecord = TakeRecord(uintptr_t(fMapping), uintptr_t(fMapping + fMappingSize), uintptr_t(fData),
                         uintptr_t(fData + bytes), what);
}

GuardedBuffer::~GuardedBuffer() {
    // The slot goes first: once unmapped, the range may be handed out again, and a record still in
    // use would name the wrong buffer.
    if (fRecord >= 0)
        gRecords[fRecord].used = false;
    munmap(fMapping, fMappingSize);
}

void GuardedBuffer::MakeReadOnly() {
    const size_t page = PageSize();
    // Must round as the constructor does; one page more would open the upper guard to reads.
    const size_t dataPages = (fSize + page - 1) / page;
    if (dataPages > 0)
        mprotect(fMapping + page, dataPages * page, PROT_READ);
}

std::string GuardedBuffer::CheckFront() const {
    const uint8_t* first = fMapping + PageSize();
    // Scans upwards, so the first changed byte is the one farthest from the data and gives the
    // largest distance.
    for (const uint8_t* p = first; p < fData; p++) {
        if (*p != kPattern)
            return "wrote " + std::to_string(fData - p) + " bytes before the start of the region";
    }
    return {};
}

bool DescribeGuardedAddress(uintptr_t address, char* text, size_t capacity) {
    for (const GuardRecord& record : gRecords) {
        if (!record.used.load(std::memory_order_acquire))
            continue;
        if (address < record.low.load() || address >= record.high.load())
            continue;
        const uintptr_t begin = record.dataBegin.load();
        const uintptr_t end = record.dataEnd.load();
        const char* what = record.what.load();
        // snprintf is not on the async-signal-safe list, but with integers and
        // strings only it takes no lock in glibc; the process ends right after.
        if (address >= end) {
            // The byte at end is already the first one outside, so it counts as 1 past the end.
            const unsigned long past = (unsigned long)(address - end + 1);
            snprintf(text, capacity, "%lu byte%s past the end of %s (%lu bytes)", past, past == 1 ? "" : "s",
                     what, (unsigned long)(end - begin));
        } else if (address < begin)
            snprintf(text, capacity, "%lu bytes before the start of %s (%lu bytes)",
                     (unsigned long)(begin - address), what, (unsigned long)(end - begin));
        else
            snprintf(text, capacity, "inside %s, which is read only", what);
        return true;
    }
    return false;
}

} // namespace vxcheck
