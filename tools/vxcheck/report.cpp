/*
 * Turns check results into single text lines on standard output. RUN, PASS and FAIL lines all go
 * through WriteReportLine, which builds the line on the stack and takes no lock. BeginCheck also
 * keeps the name in a fixed buffer, which CurrentCheck hands out without copying. Findings gathers
 * failures from several threads and turns them into one PASS or FAIL line.
 */
#include "tools/vxcheck/report.h"

#include <algorithm>
#include <cstdio>
#include <string.h>
#include <unistd.h>

namespace vxcheck {

namespace {

// The child's standard output is the pipe.
constexpr int kReportFd = STDOUT_FILENO;
char gCurrentCheck[256] = "start";

} // namespace

void WriteReportLine(const char* text) {
    // One write per line, so that lines from several threads never interleave.
    char line[1024];
    // Text beyond 1022 bytes is cut, which leaves room for the newline.
    size_t length = strnlen(text, sizeof(line) - 2);
    memcpy(line, text, length);
    line[length++] = '\n';
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(kReportFd, line + done, length - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string Hex32(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

void BeginCheck(const std::string& name) {
    const size_t length = std::min(name.size(), sizeof(gCurrentCheck) - 1);
    memcpy(gCurrentCheck, name.data(), length);
    gCurrentCheck[length] = '\0';
    WriteReportLine(("RUN " + name).c_str());
}

const char* CurrentCheck() {
    return gCurrentCheck;
}

void Pass(const std::string& check, const std::string& detail) {
    WriteReportLine(("PASS " + check + ": " + detail).c_str());
}

void Fail(const std::string& check, const std::string& reason) {
    WriteReportLine(("FAIL " + check + ": " + reason).c_str());
}

void Findings::Add(const std::string& reason) {
    // fetch_add returns the old value, so just the caller that moves the count from 0 to 1 stores
    // its reason.
    if (fCount.fetch_add(1) == 0) {
        std::lock_guard guard(fLock);
        fFirst = reason;
    }
}

bool Findings::Report(const std::string& check, const std::string& detail) const {
    const int count = fCount.load();
    if (count == 0) {
        Pass(check, detail);
        return true;
    }
    std::lock_guard guard(fLock);
    std::string reason = fFirst;
    // The first reason is already in the text, so a count of 5 gives "(and 4 more)".
    if (count > 1)
        reason += " (and " + std::to_string(count - 1) + " more)";
    Fail(check, reason);
    return false;
}

} // namespace vxcheck
