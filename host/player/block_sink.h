// What the feeders hand the blocks to: the engine (engine_instance.h), the
// video recorder in front of it (host/render/render_sink.h), or a recorder in
// tests.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

class BlockSink {
public:
    virtual ~BlockSink() = default;
    // [feeder thread] One block of `count` interleaved 16-bit stereo values;
    // the sink may not keep the pointer. Answers filter's status: 0 taken or
    // dropped, -1 once the engine is quitting.
    virtual int32 Filter(short* samples, int32 count) = 0;
    // [feeder thread] A new file starts.
    virtual void FileChanged(const std::string& path) = 0;
};

} // namespace vxplay
