#include "host/player/song_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "host/audio/regular_file.h"

namespace vxplay {

namespace {

namespace fs = std::filesystem;

// Playlists inside playlists are followed this deep, so that one that lists
// itself ends.
constexpr int kMaxNesting = 8;

// Far above any real playlist (tens of thousands of lines); a device or a
// runaway file named like one is refused instead of read into memory.
constexpr size_t kPlaylistLimit = 4 << 20;

// Entries (songs, folders, playlists and the lines left out) one command line
// may expand to: a few playlists that list each other many times would
// otherwise grow without end before the nesting limit stops them.
constexpr size_t kMaxEntries = 100000;

// Reads a playlist whole: only a regular file (a pipe nobody writes would
// block, a device would never end) of at most kPlaylistLimit bytes. Answers
// its (device, inode) in `identity`.
bool ReadPlaylist(const std::string& path, std::string& text, std::pair<dev_t, ino_t>& identity,
                  std::string& error) {
    struct stat status {};
    std::string why;
    const int fd = OpenRegularFile(path, why, &status);
    if (fd < 0) {
        error = "cannot open '" + path + "': " + why;
        return false;
    }
    identity = {status.st_dev, status.st_ino};
    char chunk[16384];
    while (text.size() <= kPlaylistLimit) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        text.append(chunk, size_t(got));
    }
    close(fd);
    if (text.size() > kPlaylistLimit) {
        error = "cannot open '" + path + "': larger than " + std::to_string(kPlaylistLimit >> 20) +
                " MiB, too large for a playlist";
        return false;
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Extension(const std::string& path) {
    return Lower(fs::path(path).extension().string());
}

class Collector {
public:
    Collector(std::vector<Song>& songs, std::vector<std::string>& skipped)
        : fSongs(songs), fSkipped(skipped) {}

    // An argument: any fault is the caller's to report.
    bool Argument(const std::string& path, std::string& error) {
        if (!Count(error))
            return false;
        std::error_code code;
        fs::file_status status = fs::status(path, code);
        if (fs::is_directory(status))
            return Folder(path, error);
        if (IsPlaylist(path))
            return Playlist(path, 0, error);
        return File(path, error);
    }

    // True once the entries went past kMaxEntries: the collecting ends, and
    // OverflowError() says so.
    bool Overflowed() const { return fOverflowed; }
    std::string OverflowError() const {
        return "the files named stand for more than " + std::to_string(kMaxEntries) +
               " entries (playlists that list each other?); name fewer";
    }

private:
    bool Count(std::string& error) {
        if (++fEntries <= kMaxEntries)
            return true;
        fOverflowed = true;
        error = OverflowError();
        return false;
    }

    bool File(const std::string& path, std::string& error) {
        Song song;
        if (!CheckSong(path, song, error))
            return false;
        fSongs.push_back(std::move(song));
        return true;
    }

    // A file found inside a folder or a playlist: a fault is only skipped.
    void Inner(const std::string& path, int depth) {
        std::string error;
        if (fOverflowed || !Count(error))
            return;
        std::error_code code;
        bool ok;
        if (fs::is_directory(path, code))
            ok = Folder(path, error);
        else if (IsPlaylist(path))
            ok = Playlist(path, depth + 1, error);
        else
            ok = File(path, error);
        if (!ok)
            fSkipped.push_back("left out: " + error);
    }

    bool Folder(const std::string& path, std::string& error) {
        std::vector<fs::path> entries;
        std::error_code code;
        for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code))
            entries.push_back(it->path());
        if (code) {
            error = "cannot read the folder '" + path + "': " + code.message();
            return false;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        for (const fs::path& entry : entries) {
            if (fOverflowed)
                break;
            std::error_code ignored;
            // Linked folders are not followed, so that a link to a parent ends.
            if (fs::is_directory(entry, ignored) && fs::is_symlink(entry, ignored))
                continue;
            if (fs::is_directory(entry, ignored) || LooksLikeSoundFile(entry.string()))
                Inner(entry.string(), kMaxNesting);
        }
        return true;
    }

    bool Playlist(const std::string& path, int depth, std::string& error) {
        if (depth > kMaxNesting) {
            error = "cannot open '" + path + "': playlists nest too deep";
            return false;
        }
        std::string text;
        std::pair<dev_t, ino_t> identity;
        if (!ReadPlaylist(path, text, identity, error))
            return false;
        // One that is open already (it lists itself, or one that lists it) is
        // not read again: that would only repeat what it already adds.
        if (!fOpen.insert(identity).second) {
            error = "'" + path + "' is not read again inside itself";
            return false;
        }
        std::istringstream in(text);
        fs::path folder = fs::path(path).parent_path();
        std::string line;
        bool first = true;
        while (std::getline(in, line)) {
            if (first && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            first = false;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#')
                continue;
            line.erase(0, start);
            if (line.find("://") != std::string::npos) {
                fSkipped.push_back("left out: '" + line + "' in '" + path + "': only files can be played");
                continue;
            }
            fs::path entry = line;
            if (entry.is_relative())
                entry = folder / entry;
            Inner(entry.lexically_normal().string(), depth);
            if (fOverflowed)
                break;
        }
        fOpen.erase(identity);
        return true;
    }

    std::vector<Song>& fSongs;
    std::vector<std::string>& fSkipped;
    std::set<std::pair<dev_t, ino_t>> fOpen; // the playlists being read, outermost first
    size_t fEntries = 0;
    bool fOverflowed = false;
};

} // namespace

bool LooksLikeSoundFile(const std::string& path) {
    static const char* const kExtensions[] = {".wav",  ".flac", ".ogg", ".oga", ".opus", ".mp3", ".aif",
                                              ".aiff", ".aifc", ".au",  ".snd", ".caf",  ".w64", ".rf64"};
    std::string extension = Extension(path);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

bool IsPlaylist(const std::string& path) {
    std::string extension = Extension(path);
    return extension == ".m3u" || extension == ".m3u8";
}

bool CollectSongs(const std::vector<std::string>& arguments, std::vector<Song>& songs,
                  std::vector<std::string>& skipped, std::string& error) {
    songs.clear();
    Collector collector(songs, skipped);
    for (const std::string& argument : arguments) {
        size_t before = songs.size();
        if (!collector.Argument(argument, error) || collector.Overflowed()) {
            if (collector.Overflowed()) {
                // One line says it all; the entries left out up to the bound
                // would be thousands more.
                error = collector.OverflowError();
                skipped.clear();
            }
            songs.clear();
            return false;
        }
        std::error_code code;
        if (songs.size() == before && (fs::is_directory(argument, code) || IsPlaylist(argument))) {
            error = "no sound file to play in '" + argument + "'";
            songs.clear();
            return false;
        }
    }
    return true;
}

std::vector<Song> CollectDroppedSongs(const std::vector<std::string>& paths,
                                      std::vector<std::string>& lines) {
    std::vector<Song> songs;
    std::vector<std::string> skipped;
    Collector collector(songs, skipped);
    for (const std::string& path : paths) {
        const size_t before = songs.size();
        std::string error;
        if (!collector.Argument(path, error) && !collector.Overflowed()) {
            songs.resize(before);
            lines.push_back(error);
            continue;
        }
        if (collector.Overflowed()) {
            lines.push_back(collector.OverflowError());
            return {};
        }
        std::error_code code;
        if (songs.size() == before && (fs::is_directory(path, code) || IsPlaylist(path)))
            lines.push_back("no sound file to play in '" + path + "'");
    }
    lines.insert(lines.end(), skipped.begin(), skipped.end());
    return songs;
}

} // namespace vxplay
