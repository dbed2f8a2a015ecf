// Memory handed to a plug-in with no-access pages on both sides. The data ends
// exactly where the page after it begins, so one byte written past the end
// faults at once; the unused start of its first page is filled with a pattern
// that is checked after each call, so that a write before the start is found
// too. Buffers the plug-in may only read are made read-only.
//
// Each buffer is registered for the crash report, which names the buffer a
// faulting address belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vxcheck {

class GuardedBuffer {
public:
    // `what` names the buffer in reports ("the cell's region"); a static string.
    GuardedBuffer(size_t bytes, const char* what);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    void* Data() const { return fData; }
    size_t Size() const { return fSize; }

    // [owner thread] From now on writes fault; the contents stay.
    void MakeReadOnly();
    // [owner thread] Empty when the pattern before the data is untouched, else
    // how many bytes before the start were written.
    std::string CheckFront() const;

private:
    uint8_t* fMapping = nullptr;
    size_t fMappingSize = 0;
    uint8_t* fData = nullptr;
    size_t fSize = 0;
    int fRecord = -1;
};

// [signal handler] How `address` relates to a registered buffer, e.g.
// "12 bytes past the end of the cell's region (65536 bytes)"; false when it
// belongs to none.
bool DescribeGuardedAddress(uintptr_t address, char* text, size_t capacity);

} // namespace vxcheck
