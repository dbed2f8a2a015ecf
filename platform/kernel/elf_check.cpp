/*
 * Compares a file's ELF header and program header table with the file's real size. check_elf_image
 * opens the file and takes its length from fstat; HeadersFit then reads through that same
 * descriptor, testing each offset and count before using it for the next read. Every failure, from
 * open to a bad segment, ends in the same error code.
 */
#include "platform/kernel/elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/support/Errors.h"

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#else
#error "No ELF machine known for this processor"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr int kByteOrder = ELFDATA2LSB;
#else
constexpr int kByteOrder = ELFDATA2MSB;
#endif
constexpr int kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
// Far more than any real image has; keeps the read small.
constexpr int kMaxProgramHeaders = 256;

bool ReadAll(int fd, void* out, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        // pread may return less than asked, so the loop continues at offset + done; 0 means the
        // file ended early and counts as failure.
        const ssize_t n = pread(fd, static_cast<char*>(out) + done, size - done, offset + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// [begin, begin + size) lies within a file of `length` bytes, without overflow.
bool Within(uint64 begin, uint64 size, uint64 length) {
    // The first test keeps length - begin from wrapping: with length 100, begin 90 and size 20, 20
    // > 10 fails.
    return begin <= length && size <= length - begin;
}

bool HeadersFit(int fd, uint64 length) {
    ElfW(Ehdr) header;
    if (length < sizeof(header) || !ReadAll(fd, &header, sizeof(header), 0))
        return false;
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3 ||
        header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder)
        return false;
    // The table is read as an array of ElfW(Phdr), so the entry size must match exactly.
    if (header.e_type != ET_DYN || header.e_machine != kMachine || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phnum == 0 || header.e_phnum > kMaxProgramHeaders)
        return false;
    if (!Within(header.e_phoff, uint64(header.e_phnum) * sizeof(ElfW(Phdr)), length))
        return false;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAll(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), off_t(header.e_phoff)))
        return false;
    bool loads = false;
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (!Within(segment.p_offset, segment.p_filesz, length) || segment.p_filesz > segment.p_memsz)
            return false;
        loads |= segment.p_type == PT_LOAD;
    }
    // A table without any PT_LOAD segment is refused too.
    return loads;
}

} // namespace

status_t check_elf_image(const char* path) {
    // O_NONBLOCK lets open return on a pipe without a writer, so S_ISREG can refuse it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return B_NOT_AN_EXECUTABLE;
    struct stat info;
    const bool fits = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && HeadersFit(fd, uint64(info.st_size));
    close(fd);
    return fits ? B_OK : B_NOT_AN_EXECUTABLE;
}
