// The static part of an image: what the engine reads before it instantiates
// anything. The engine itself checks only the visual flag; the rest is what
// the interface promises and a host may rely on.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/kernel/image_probe.h"
#include "tools/vxcheck/checks.h"
#include "tools/vxcheck/report.h"
#include "tools/vxcheck/watchdog.h"

namespace vxcheck {

namespace {

// The terminator counts, so the longest text accepted has 1023 bytes.
constexpr size_t kMaxString = 1024;
constexpr int kMaxDescriptors = 256;

// Reads a NUL-terminated string of at most kMaxString bytes; false with the
// reason when it is unreadable or unterminated.
bool ReadString(const char* address, std::string* text, std::string* reason) {
    if (!address) {
        *reason = "is null";
        return false;
    }
    text->clear();
    char c;
    for (size_t i = 0; i < kMaxString; i++) {
        // Goes byte by byte because a string may end just before an unmapped page, where a larger
        // read would fail although the string is fine.
        if (!ReadMemory(address + i, &c, 1)) {
            *reason = "points to memory that cannot be read";
            return false;
        }
        if (c == '\0')
            return true;
        text->push_back(c);
    }
    *reason = "has no end within " + std::to_string(kMaxString) + " bytes";
    return false;
}

// UTF-8 without control characters; line feeds only where `lines` allows.
std::string TextProblem(const std::string& text, bool lines) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of continuation bytes: 0xC3 >> 5 is 6, so
        // 1 follows; 0xE2 >> 4 is 14, so 2; 0xF0 >> 3 is 30, so 3. A stray continuation byte such
        // as 0x80 matches none and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Refuses a sequence cut off by the end of the text, which also keeps text[i + k] below in
        // range: for a lone 0xC3 as the last byte, i + 1 equals the size.
        if (extra < 0 || i + size_t(extra) >= text.size())
            return "is not UTF-8 at byte " + std::to_string(i);
        for (int k = 1; k <= extra; k++) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return "is not UTF-8 at byte " + std::to_string(i);
        }
        if (extra == 0 && (c < 0x20 || c == 0x7F) && !(lines && c == '\n'))
            return "holds control character " + std::to_string(int(c)) + " at byte " + std::to_string(i);
        i += size_t(extra) + 1;
    }
    return {};
}

// Names just the first word that differs. Nothing is returned, so a mismatch is reported but does
// not keep the plug-in from the later checks.
void CheckWords(const std::string& check, const plugin_descriptor& d) {
    std::string problem;
    if (d.magic != VX_PLUGIN_DESCRIPTOR_MAGIC)
        problem = "magic is " + Hex32(d.magic) + ", not 'desc' (" + Hex32(VX_PLUGIN_DESCRIPTOR_MAGIC) + ")";
    else if (d.descriptor_version != VX_DESCRIPTOR_VERSION)
        problem = "descriptor_version is " + std::to_string(d.descriptor_version) + ", not " +
                  std::to_string(VX_DESCRIPTOR_VERSION);
    else if (d.plugin_version != VX_PLUGIN_VERSION)
        problem = "plugin_version is " + std::to_string(d.plugin_version) + ", not " +
                  std::to_string(VX_PLUGIN_VERSION);
    if (problem.empty())
        Pass(check, "magic 'desc', descriptor_version 3, plugin_version 1");
    else
        Fail(check, problem);
}

// Stops at the first faulty field and writes *id only on success, so the caller must look at the
// result before using it. The texts come through ReadString, so a bad pointer ends in a FAIL line
// instead of a crash.
bool CheckStrings(const std::string& check, const plugin_descriptor& d, std::string* id) {
    struct Field {
        const char* name;
        const char* address;
        bool lines; // the credit text is lines, each ended by a line feed
    };
    const Field fields[] = {{"id", d.id, false}, {"name", d.name, false}, {"about_text", d.about_text, true}};
    std::string texts[3];
    for (int i = 0; i < 3; i++) {
        std::string reason;
        if (!ReadString(fields[i].address, &texts[i], &reason)) {
            Fail(check, std::string(fields[i].name) + " " + reason);
            return false;
        }
        // Also guarantees that texts[2].back() below has a character to look at.
        if (texts[i].empty()) {
            Fail(check, std::string(fields[i].name) + " is empty");
            return false;
        }
        const std::string problem = TextProblem(texts[i], fields[i].lines);
        if (!problem.empty()) {
            Fail(check, std::string(fields[i].name) + " " + problem);
            return false;
        }
    }
    if (texts[2].back() != '\n') {
        Fail(check, "about_text does not end its last line with a line feed");
        return false;
    }
    *id = texts[0];
    // Counting line feeds gives the number of lines because the last line is known to end with
    // one.
    Pass(check, "id '" + texts[0] + "', name '" + texts[1] + "', about_text of " +
                    std::to_string(std::count(texts[2].begin(), texts[2].end(), '\n')) + " lines");
    return true;
}

// The entries the engine calls: instantiate and destroy are required, about
// and configure optional; every one must be code of this image.
bool CheckEntries(const std::string& check, const plugin_descriptor& d, const void* base) {
    struct Entry {
        const char* name;
        const void* address;
        bool required;
    };
    const Entry entries[] = {
        {"instantiate", reinterpret_cast<const void*>(d.instantiate), true},
        {"destroy", reinterpret_cast<const void*>(d.destroy), true},
        {"about", reinterpret_cast<const void*>(d.about), false},
        {"configure", reinterpret_cast<const void*>(d.configure), false},
    };
    for (const Entry& entry : entries) {
        if (!entry.address) {
            if (entry.required) {
                Fail(check, std::string(entry.name) + " is null");
                return false;
            }
            continue;
        }
        // An optional entry may be null, but one that is set has to pass the same test as a
        // required one.
        if (!InImage(entry.address, base)) {
            Fail(check, std::string(entry.name) + " does not point into the image");
            return false;
        }
    }
    Pass(check, std::string("instantiate and destroy present") + (d.about ? ", about" : "") +
                    (d.configure ? ", configure" : ""));
    return true;
}

bool CheckFile(const std::string& path) {
    const std::string check = "file";
    BeginCheck(check);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        Fail(check, std::string("cannot be found: ") + strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(check, "is not a regular file");
        return false;
    }
    // stat does not tell whether this process may read the file, so it is opened once; O_NONBLOCK
    // keeps open from waiting should the path have become a FIFO in between.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        Fail(check, std::string("cannot be read: ") + strerror(errno));
        return false;
    }
    close(fd);
    Pass(check, "a regular file of " + std::to_string(info.st_size) + " bytes");
    return true;
}

} // namespace

// Lets the kernel copy from this very process: a bad address makes process_vm_readv fail, where a
// plain dereference would raise a signal. A copy shorter than size counts as a failure, so out is
// complete only when the answer is true.
bool ReadMemory(const void* address, void* out, size_t size) {
    iovec local{out, size};
    iovec remote{const_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

// Asks the dynamic linker which loaded object holds the address and compares load bases. A
// function need not be exported for this, so static ones pass; null gives false.
bool InImage(const void* address, const void* base) {
    Dl_info info;
    return address && dladdr(address, &info) != 0 && info.dli_fbase == base;
}

// Goes from file to load, entry point, descriptor array and single descriptors. A failure before
// the descriptors are looked at one by one ends the run, since each stage uses what the one before
// found. image->image stays set after such a later failure, so that the caller can still unload
// it. True means that at least one plug-in was added to image->plugins.
bool CheckImage(const std::string& path, CheckedImage* image) {
    image->path = path;
    if (!CheckFile(path))
        return false;

    BeginCheck("load");
    {
        PluginCall call("load_add_on", "the image's constructors");
        image->image = load_add_on(path.c_str());
    }
    if (image->image < 0) {
        Fail("load", std::string("refused: ") + image_load_refusal());
        return false;
    }
    Pass("load", "loaded as the engine loads it (local symbols, every symbol bound now)");

    BeginCheck("entry");
    void* function = nullptr;
    if (get_image_symbol(image->image, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &function) != B_OK) {
        Fail("entry", "exports no function named get_plugin_list");
        return false;
    }
    Dl_info info;
    if (!dladdr(function, &info)) {
        Fail("entry", "get_plugin_list is not in a loaded image");
        return false;
    }
    // The base of the object that holds get_plugin_list is the reference for the InImage tests
    // that follow.
    image->base = info.dli_fbase;
    Pass("entry", "get_plugin_list exported");

    BeginCheck("descriptor list");
    auto entry = reinterpret_cast<vx_get_plugin_list_func>(function);
    plugin_descriptor** list;
    plugin_descriptor** again;
    {
        PluginCall call("get_plugin_list", "first call");
        list = entry();
        // A second call exposes an array built anew each time; just the pointers are compared.
        again = entry();
    }
    if (!list) {
        Fail("descriptor list", "get_plugin_list answers null: the image offers no plug-in");
        return false;
    }
    if (again != list) {
        Fail("descriptor list", "get_plugin_list answers a different array on each call; it must be static");
        return false;
    }
    std::vector<plugin_descriptor*> descriptors;
    for (int i = 0;; i++) {
        plugin_descriptor* d;
        // The array's length is unknown until its null is found, so even the slots are read with
        // ReadMemory.
        if (!ReadMemory(list + i, &d, sizeof(d))) {
            Fail("descriptor list", "the array cannot be read at entry " + std::to_string(i));
            return false;
        }
        if (!d)
            break;
        // Comes after the null test so that 256 descriptors with the null at index 256 still pass;
        // a pointer there fails.
        if (i == kMaxDescriptors) {
            Fail("descriptor list",
                 "no null pointer ends the array within " + std::to_string(kMaxDescriptors) + " entries");
            return false;
        }
        // The copy is thrown away: making it shows that the whole descriptor is readable before
        // the loop below dereferences the pointer.
        plugin_descriptor copy;
        if (!ReadMemory(d, &copy, sizeof(copy))) {
            Fail("descriptor list",
                 "descriptor " + std::to_string(i) + " points to memory that cannot be read");
            return false;
        }
        descriptors.push_back(d);
    }
    if (descriptors.empty()) {
        Fail("descriptor list", "the array begins with its null pointer: the image offers no plug-in");
        return false;
    }
    Pass("descriptor list", std::to_string(descriptors.size()) + " descriptor" +
                                (descriptors.size() == 1 ? "" : "s") + ", ended by a null pointer");

    for (size_t i = 0; i < descriptors.size(); i++) {
        const plugin_descriptor& d = *descriptors[i];
        const std::string prefix = "descriptor " + std::to_string(i);
        BeginCheck(prefix + " words");
        CheckWords(prefix + " words", d);
        BeginCheck(prefix + " strings");
        std::string id;
        const bool named = CheckStrings(prefix + " strings", d, &id);
        BeginCheck(prefix + " flag");
        const bool visual = (d.flags & VX_VISUAL_PLUGIN_FLAG) != 0;
        if (visual)
            Pass(prefix + " flag", "flags " + Hex32(d.flags) + " carry the visual bit (4)");
        else
            Fail(prefix + " flag", "flags " + Hex32(d.flags) +
                                       " lack the visual bit (4): the engine does not offer this plug-in");
        BeginCheck(prefix + " entries");
        const bool callable = CheckEntries(prefix + " entries", d, image->base);
        // Only the flag and the entries decide whether the plug-in is driven further. Faulty words
        // or strings leave it in, and when the strings fail it is labelled by position, such as
        // "descriptor 0", instead of by its id.
        if (visual && callable)
            image->plugins.push_back({descriptors[i], named ? "plug-in '" + id + "'" : prefix});
    }
    return !image->plugins.empty();
}

} // namespace vxcheck
