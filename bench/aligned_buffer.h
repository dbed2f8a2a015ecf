// Page-aligned byte buffers for the copies and their baselines. How fast
// memcpy moves bytes depends on where the target lies relative to the source
// (on some processors a distance just above a multiple of the page size makes
// a copy several times slower), and the heap hands out blocks at no fixed
// offset, so every copy figure uses buffers that start on a page.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/support/SupportDefs.h"

class AlignedBuffer {
public:
    // `bytes` zeroed bytes from a page boundary; aborts when out of memory.
    explicit AlignedBuffer(size_t bytes) : fSize(bytes) {
        constexpr size_t kPage = 4096;
        const size_t rounded = (bytes + kPage - 1) / kPage * kPage;
        fBytes.reset(static_cast<uint8*>(std::aligned_alloc(kPage, rounded > 0 ? rounded : kPage)));
        if (!fBytes)
            std::abort();
        std::memset(fBytes.get(), 0, rounded);
    }

    uint8* Data() { return fBytes.get(); }
    const uint8* Data() const { return fBytes.get(); }
    size_t Size() const { return fSize; }

private:
    struct Free {
        void operator()(uint8* bytes) const { std::free(bytes); }
    };
    size_t fSize;
    std::unique_ptr<uint8[], Free> fBytes;
};
