// How checks report. The checks run in a child process, one per image; each
// line they write goes through a pipe to the parent, which prints it with the
// image's name. A check announces itself before it starts, so that the parent
// can name it if the child dies without a word.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vxcheck {

// [any thread, async-signal-safe] Writes one whole line to the report pipe.
void WriteReportLine(const char* text);

// [main check thread] The name of the check under way, for the crash and hang
// reports; a static string or one that lives until the next Begin.
void BeginCheck(const std::string& name);
const char* CurrentCheck();

// "0x64657363".
std::string Hex32(uint32_t value);

// One line for a check: "PASS name: detail" or "FAIL name: reason".
void Pass(const std::string& check, const std::string& detail);
void Fail(const std::string& check, const std::string& reason);

// What went wrong in a check run from many threads: the first reason is kept
// in full, the rest are counted.
class Findings {
public:
    void Add(const std::string& reason);
    int Count() const { return fCount.load(); }
    // PASS with `detail` when nothing was found, else FAIL with the first reason.
    bool Report(const std::string& check, const std::string& detail) const;

private:
    mutable std::mutex fLock;
    std::string fFirst;
    std::atomic<int> fCount{0};
};

} // namespace vxcheck
