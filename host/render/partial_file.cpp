/*
 * Writes a video under a hidden temporary name and moves it to its real name at the end. Create
 * opens the temporary file and registers its path in a global buffer, the caller writes through
 * the descriptor, and then either Commit renames it or Discard removes it. The stop-signal handler
 * shares that buffer and its flag, and unlinks the file if a signal arrives in between. There is
 * one buffer, so it covers one registered file at a time.
 */
#include "host/render/partial_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace vxplay {

namespace {

// The temporary file's name starts from the video's, cut so that a long name
// still leaves room for the rest (names are at most NAME_MAX bytes).
constexpr size_t kKeptNameBytes = 160;

// What a signal handler reads: the temporary file of the render in progress.
// Written only while no render file is registered (fRegistered false).
char gTemporary[PATH_MAX + 1];
// Set only after gTemporary is completely written, so a handler that sees true reads a whole path.
std::atomic<bool> gRegistered{false};

// A path longer than the buffer is left unregistered: the render still works, but a signal then
// does not remove its file.
void Register(const std::string& path) {
    if (path.size() > PATH_MAX)
        return;
    std::memcpy(gTemporary, path.c_str(), path.size() + 1);
    gRegistered.store(true);
}

void Unregister() {
    gRegistered.store(false);
}

// Loops because write may take only part of the text; an error ends it quietly, as a handler has
// nowhere to report one.
void WriteAll(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t wrote = write(STDERR_FILENO, text, left);
        if (wrote <= 0)
            return;
        text += wrote;
        left -= size_t(wrote);
    }
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGPIPE:
        return "SIGPIPE";
    default:
        return "a signal";
    }
}

// Only async-signal-safe calls: unlink, write, raise.
void OnStopSignal(int signal) {
    int saved = errno;
    // The exchange claims the file, so a second signal arriving inside this handler does not
    // unlink it again or report it twice.
    bool removed = gRegistered.exchange(false) && unlink(gTemporary) == 0;
    WriteAll("vxplay: render stopped by ");
    WriteAll(SignalName(signal));
    WriteAll(removed ? "; the unfinished video was removed\n" : "\n");
    errno = saved;
    // The handler was reset on entry and the signal is not blocked: this ends
    // the process with the signal's own status.
    raise(signal);
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > kKeptNameBytes) {
        // If byte 160 is the last of a three-byte character begun at 158, the cut moves back to
        // 158 and drops that character whole.
        size_t cut = kKeptNameBytes;
        // Not inside a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            cut--;
        name.resize(cut);
    }
    return name;
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

PartialFile::~PartialFile() {
    Discard();
}

// Any earlier uncommitted file is discarded first, so one object holds at most one. The members
// are set only once open succeeds, so after a failure Discard has nothing to do.
bool PartialFile::Create(const std::string& path, std::string& error) {
    Discard();
    if (path.empty() || path.back() == '/' || IsFolder(path)) {
        error = "cannot write the video '" + path + "': it is a folder";
        return false;
    }
    const std::string folder = Folder(path);
    const std::string stem = folder + "/." + BaseName(path) + ".";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = stem;
        for (int i = 0; i < 8; i++)
            name += kLetters[random() % (sizeof kLetters - 1)];
        name += ".part";
        // O_EXCL makes a name already in use fail with EEXIST, which leads to another random name.
        // Mode 0666 leaves the final permissions to the umask.
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fPath = path;
            fTemporary = name;
            fDescriptor = fd;
            Register(fTemporary);
            return true;
        }
        // Another name cures only a collision; a missing folder or a full disk would fail the same
        // way each time.
        if (errno != EEXIST) {
            error = "cannot write the video '" + path + "': " + std::strerror(errno) +
                    " (making a new file in '" + folder + "')";
            return false;
        }
    }
    error = "cannot write the video '" + path + "': no new file name is free in '" + folder + "'";
    return false;
}

bool PartialFile::Commit(std::string& error) {
    const char* failed = nullptr;
    int code = 0;
    // EINVAL means the target does not support syncing, which is no write failure.
    if (fsync(fDescriptor) != 0 && errno != EINVAL) {
        failed = "cannot write the video '";
        code = errno;
    } else if (close(std::exchange(fDescriptor, -1)) != 0) {
        failed = "cannot write the video '";
        code = errno;
    } else if (std::rename(fTemporary.c_str(), fPath.c_str()) != 0) {
        failed = "cannot name the video '";
        code = errno;
    }
    if (failed != nullptr) {
        error = failed + fPath + "': " + std::strerror(code);
        Discard();
        return false;
    }
    // A signal between the rename and this line finds nothing at the temporary name, so the
    // finished video stays.
    Unregister();
    fTemporary.clear();
    return true;
}

// An empty fTemporary means nothing is pending, so calling this twice or after Commit does
// nothing.
void PartialFile::Discard() {
    if (fTemporary.empty())
        return;
    Unregister();
    if (fDescriptor >= 0)
        close(std::exchange(fDescriptor, -1));
    unlink(fTemporary.c_str());
    fTemporary.clear();
}

void StopRendersOnSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry and SA_NODEFER leaves the signal
    // unblocked; the handler's final raise needs both to end the process.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // One ignored by whoever started us (nohup's SIGHUP) stays ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

// The probe's destructor removes the file it made.
std::string CheckVideoPath(const std::string& path) {
    PartialFile probe;
    std::string error;
    if (!probe.Create(path, error))
        return error;
    return "";
}

} // namespace vxplay
