/*
 * Keeps a table of what each registered thread is doing and since when, and prints it beside the
 * kernel's view of the whole process. A thread registers once and passes its slot to each later
 * update; one mutex guards the table.
 */
#include "tests/soak/soak_threads.h"

#include <dirent.h>
#include <time.h>

#include <fstream>
#include <sstream>

namespace soak {

int64_t NowMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int ThreadStates::Register(const std::string& name) {
    std::lock_guard guard(fLock);
    fStates.push_back({name, "starting", NowMicroseconds()});
    // Entries are only ever appended, so a slot stays valid.
    return int(fStates.size()) - 1;
}

void ThreadStates::Set(int slot, const std::string& step) {
    std::lock_guard guard(fLock);
    fStates[size_t(slot)].step = step;
    fStates[size_t(slot)].since = NowMicroseconds();
}

namespace {

// Gives an empty string when the file can't be read, as when a thread ends during the listing.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

std::string ThreadStates::Describe() {
    std::ostringstream text;
    const int64_t now = NowMicroseconds();
    {
        // Held for the table alone, so reading /proc doesn't block threads in Set().
        std::lock_guard guard(fLock);
        for (const State& state : fStates)
            text << "  " << state.name << ": " << state.step << " (for " << (now - state.since) / 1000
                 << " ms)\n";
    }
    // Every thread of the process: the platform's, the engine's, the plug-ins'.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string base = std::string("/proc/self/task/") + entry->d_name;
            const std::string stat = ReadFirstLine(base + "/stat");
            // The state letter follows the name in parentheses.
            const size_t close = stat.rfind(')');
            // A name may hold parentheses: in "7 (a) b) S" the last one is at 7, the letter at 9.
            const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
            text << "  thread " << entry->d_name << " '" << ReadFirstLine(base + "/comm") << "' state "
                 << state << " waiting in " << ReadFirstLine(base + "/wchan") << "\n";
        }
        closedir(tasks);
    }
    return text.str();
}

} // namespace soak
