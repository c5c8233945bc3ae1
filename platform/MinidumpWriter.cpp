/*
 * Writes an x86-64 minidump of a process to a file descriptor: the crashing thread's context from
 * the signal, the other threads' contexts from ThreadContextCollector, modules and stacks found in
 * the process's maps text, and system facts gathered earlier by prepare. Every buffer is a fixed
 * static array and the process's memory is read only through process_vm_readv, so a bad address
 * yields an error instead of a new fault. write first gathers threads and maps, then fixes every
 * record's file offset, then writes each record with pwrite at its offset, so the writes need no
 * particular order.
 */
#include "MinidumpWriter.h"

#include "MinidumpFormat.h"
#include "ProcMapsParser.h"
#include "ProcTaskParser.h"
#include "ThreadContextCollector.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "The minidump writer only knows the x86-64 register context"
#endif

namespace {

using namespace Minidump;

// Longer build IDs are cut to 32 bytes.
constexpr size_t kMaxBuildId = 32;
// Code may keep data up to 128 bytes below the stack pointer without moving it, so the saved stack
// starts that far below.
constexpr size_t kStackBelowPointer = 128; // the x86-64 red zone
// No stack is saved beyond 1 MiB above its start.
constexpr size_t kMaxStack = 1024 * 1024;
// The crashing thread plus up to 255 collected ones.
constexpr size_t kMaxThreads = 256;

using Mapping = ProcMapsParser::Mapping;

struct ModuleRecord
{
    uint64_t start;
    uint64_t end;
    uint64_t inode;
    const char *path;
    size_t pathLength;
    size_t nameUnits; // UTF-16 code units of the path
    uint8_t buildId[kMaxBuildId];
    size_t buildIdLength;
};

// A maps text longer than 1 MiB is cut there, losing the mappings past that point.
constexpr size_t kMapsCapacity = 1024 * 1024;
constexpr size_t kMaxMappings = 8192;
constexpr size_t kMaxModules = 1024;
constexpr size_t kMaxPathUnits = 4096;

char gMaps[kMapsCapacity];
size_t gMapsLength = 0;
Mapping gMappings[kMaxMappings];
size_t gMappingCount = 0;
ModuleRecord gModules[kMaxModules];
size_t gModuleCount = 0;
// One unit more than any conversion returns, for the terminating zero.
uint16_t gUnits[kMaxPathUnits + 1];

ThreadContextCollector::Thread gThreads[kMaxThreads];

struct Stack
{
    uint64_t start;
    uint64_t end;
    uint32_t rva;
};
Stack gStacks[kMaxThreads];

// The process the dump is of, and a buffer for its memory on the way to the file.
pid_t gProcess = 0;
uint8_t gCopy[64 * 1024];

uint8_t gProcessors = 1;
uint32_t gKernelVersion[3] = {0, 0, 0};
char gCsdVersion[256] = {0};

// Reads the process's memory without faulting: an unmapped or truncated page is an error, not a
// signal.
bool safeRead(uint64_t address, void *out, size_t length)
{
    // A read that returns fewer bytes than asked, as at the end of a mapping, counts as failure.
    iovec local{out, length};
    iovec remote{reinterpret_cast<void *>(address), length};
    return syscall(SYS_process_vm_readv, gProcess, &local, 1UL, &remote, 1UL, 0UL) ==
           static_cast<long>(length);
}

bool putAt(int fd, uint32_t rva, const void *data, size_t length)
{
    const char *bytes = static_cast<const char *>(data);
    while (length > 0) {
        // pwrite at an absolute offset leaves the file position alone; a short write is continued
        // and a write of 0 bytes is failure.
        const long written = syscall(SYS_pwrite64, fd, bytes, length, static_cast<off_t>(rva));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        rva += static_cast<uint32_t>(written);
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The process's memory from address on, through gCopy; what cannot be read is written as zeros.
bool copyAt(int fd, uint32_t rva, uint64_t address, size_t length)
{
    // Only failed writes make the result false; unreadable memory still leaves zeros of the right
    // length, keeping later offsets valid.
    bool ok = true;
    while (length > 0) {
        const size_t chunk = length < sizeof gCopy ? length : sizeof gCopy;
        if (!safeRead(address, gCopy, chunk))
            std::memset(gCopy, 0, chunk);
        ok &= putAt(fd, rva, gCopy, chunk);
        rva += static_cast<uint32_t>(chunk);
        address += chunk;
        length -= chunk;
    }
    return ok;
}

void readMaps()
{
    // Reset first: if the open fails the maps stay empty, so no modules or stacks are found and
    // the maps stream is empty.
    gMapsLength = 0;
    char path[32];
    ProcTaskParser::path(path, sizeof path, static_cast<uint32_t>(gProcess), 0, "maps");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // proc files hand out their text in pieces, so reading goes on until end of file or until the
    // buffer is full.
    while (gMapsLength < kMapsCapacity) {
        const ssize_t n = read(fd, gMaps + gMapsLength, kMapsCapacity - gMapsLength);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        gMapsLength += static_cast<size_t>(n);
    }
    close(fd);
}

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
size_t toUtf16(const char *text, size_t length, uint16_t *out, size_t capacity)
{
    // With out null it only counts, the way collectModules sizes the layout; at most capacity
    // units are produced, and a character needing two units stops the conversion when only one is
    // left.
    size_t units = 0;
    size_t i = 0;
    while (i < length && units < capacity) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // A lead byte of 0x80 to 0xBF or 0xF8 and above keeps this replacement and consumes one
        // byte.
        uint32_t code = 0xfffd;
        size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            code = lead & 0x1f;
            extra = 1;
        } else if ((lead & 0xf0) == 0xe0) {
            code = lead & 0x0f;
            extra = 2;
        } else if ((lead & 0xf8) == 0xf0) {
            code = lead & 0x07;
            extra = 3;
        }
        ++i;
        for (size_t k = 0; k < extra; ++k) {
            // The byte that ends a short sequence is not consumed; the next round reads it as a
            // lead.
            if (i >= length || (static_cast<uint8_t>(text[i]) & 0xc0) != 0x80) {
                code = 0xfffd;
                break;
            }
            code = (code << 6) | (static_cast<uint8_t>(text[i]) & 0x3f);
            ++i;
        }
        // Example: U+1F600 less 0x10000 is 0xF600, giving the units 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            if (units + 2 > capacity)
                break;
            code -= 0x10000;
            if (out) {
                out[units] = static_cast<uint16_t>(0xd800 | (code >> 10));
                out[units + 1] = static_cast<uint16_t>(0xdc00 | (code & 0x3ff));
            }
            units += 2;
        } else {
            if (out)
                out[units] = static_cast<uint16_t>(code);
            ++units;
        }
    }
    return units;
}

// The GNU build ID from the note segments of an ELF image mapped at base.
size_t readBuildId(uint64_t base, uint8_t *out)
{
    Elf64_Ehdr header;
    // Only a 64-bit ELF image whose program-header entries have the expected size is read.
    if (!safeRead(base, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return 0;
    Elf64_Phdr phdrs[64];
    const size_t count = header.e_phnum < 64 ? header.e_phnum : 64;
    if (!safeRead(base + header.e_phoff, phdrs, count * sizeof(Elf64_Phdr)))
        return 0;
    // Load bias: base less the first PT_LOAD's address-to-offset difference; a library linked at 0
    // gives bias base, an executable linked at 0x400000 with offset 0 and mapped there gives 0.
    uint64_t bias = base;
    for (size_t i = 0; i < count; ++i) {
        if (phdrs[i].p_type == PT_LOAD) {
            bias = base - (phdrs[i].p_vaddr - phdrs[i].p_offset);
            break;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (phdrs[i].p_type != PT_NOTE)
            continue;
        uint8_t notes[1024];
        const size_t size = phdrs[i].p_memsz < sizeof notes ? phdrs[i].p_memsz : sizeof notes;
        if (!safeRead(bias + phdrs[i].p_vaddr, notes, size))
            continue;
        size_t at = 0;
        while (at + sizeof(Elf64_Nhdr) <= size) {
            Elf64_Nhdr note;
            std::memcpy(&note, notes + at, sizeof note);
            const size_t nameAt = at + sizeof note;
            // Name and descriptor are padded to 4 bytes: with namesz 4 and a 20-byte descriptor,
            // descAt is at + 16 and next is at + 36.
            const size_t descAt = nameAt + ((note.n_namesz + 3) & ~3u);
            const size_t next = descAt + ((note.n_descsz + 3) & ~3u);
            if (next > size)
                break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(notes + nameAt, "GNU", 4) == 0) {
                const size_t length = note.n_descsz < kMaxBuildId ? note.n_descsz : kMaxBuildId;
                std::memcpy(out, notes + descAt, length);
                return length;
            }
            at = next;
        }
    }
    return 0;
}

// One module per mapped ELF file: from its first mapping (file offset 0) to the end of the last
// mapping of the same file that follows it.
void collectModules()
{
    // The maps file lists mappings by ascending address, so the pieces of one file follow one
    // another.
    gModuleCount = 0;
    for (size_t i = 0; i < gMappingCount; ++i) {
        const Mapping &m = gMappings[i];
        // Anonymous and bracketed mappings are skipped before the merge test, so one lying between
        // two pieces of a library does not end its module.
        if (m.inode == 0 || m.pathLength == 0 || m.path[0] != '/')
            continue;
        if (gModuleCount > 0) {
            ModuleRecord &last = gModules[gModuleCount - 1];
            if (last.inode == m.inode && last.pathLength == m.pathLength &&
                std::memcmp(last.path, m.path, m.pathLength) == 0) {
                last.end = m.end;
                continue;
            }
        }
        // A piece that continues no module starts one only if it maps offset 0 and is readable;
        // once 1024 modules exist none are added, but the last still grows.
        if (m.offset != 0 || !m.readable || gModuleCount == kMaxModules)
            continue;
        uint8_t magic[SELFMAG];
        if (!safeRead(m.start, magic, sizeof magic) || std::memcmp(magic, ELFMAG, SELFMAG) != 0)
            continue;
        ModuleRecord &record = gModules[gModuleCount];
        record.buildIdLength = readBuildId(m.start, record.buildId);
        record.start = m.start;
        record.end = m.end;
        record.inode = m.inode;
        record.path = m.path;
        record.pathLength = m.pathLength;
        record.nameUnits = toUtf16(m.path, m.pathLength, nullptr, kMaxPathUnits);
        ++gModuleCount;
    }
}

// Rounds up to a multiple of 8: 33 gives 40, 40 stays 40.
uint32_t align8(uint32_t value)
{
    return (value + 7u) & ~7u;
}

// The live part of a thread's stack: from just below its stack pointer to the end of its mapping.
// A stack that overflowed has its pointer in the guard page below: its stack is the mapping above.
void findStack(uint64_t stackPointer, uint64_t &start, uint64_t &end)
{
    start = stackPointer > kStackBelowPointer ? stackPointer - kStackBelowPointer : 0;
    // start equal to end marks no stack: none is saved when no mapping holds the pointer or the
    // mapping is unreadable.
    end = start;
    for (size_t i = 0; i < gMappingCount; ++i) {
        const Mapping &m = gMappings[i];
        if (stackPointer < m.start || stackPointer >= m.end)
            continue;
        const Mapping *stack = &m;
        // An unreadable mapping with a mapping directly above it is taken as a guard page; the
        // stack is that upper mapping, and start rises to its base.
        if (!m.readable && i + 1 < gMappingCount && gMappings[i + 1].start == m.end)
            stack = &gMappings[i + 1];
        if (!stack->readable)
            return;
        if (start < stack->start)
            start = stack->start;
        // Example: pointer 0x7ffd1000 in a mapping ending 0x7ffe0000 gives start 0x7ffd0f80 and,
        // being under 1 MiB away, an end at the mapping's end.
        end = stack->end - start > kMaxStack ? start + kMaxStack : stack->end;
        return;
    }
}

// Readers keep the memory list in a map of ranges that refuses overlaps: a stack that reaches into
// another thread's (two stacks in one mapping) ends where that one begins.
void separateStacks(size_t count)
{
    // Each stack that another non-empty one starts inside ends there; of two with the same start
    // the one listed first keeps it and the later becomes empty.
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            Stack &stack = gStacks[i];
            const Stack &other = gStacks[j];
            if (j == i || other.end == other.start)
                continue;
            if (other.start > stack.start && other.start < stack.end)
                stack.end = other.start;
            else if (other.start == stack.start && j < i)
                stack.end = stack.start;
        }
    }
}

bool isFault(int signal)
{
    // Signals the processor raises for a faulting instruction; SIGABRT is not one.
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

} // namespace

void MinidumpWriter::prepare()
{
    // CrashHandler::install calls this before any handler exists, so uname and sysconf run outside
    // the handler.
    ThreadContextCollector::prepare();
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    gProcessors = static_cast<uint8_t>(processors > 0 && processors < 255 ? processors : 255);
    utsname names;
    if (uname(&names) != 0)
        return;
    const char *p = names.release;
    // Example: release "6.1.0-18-amd64" gives 6, 1 and 0; each part stops at the first character
    // that is not a digit.
    for (uint32_t &part : gKernelVersion) {
        while (*p >= '0' && *p <= '9')
            part = part * 10 + static_cast<uint32_t>(*p++ - '0');
        if (*p == '.')
            ++p;
    }
    size_t at = 0;
    const char *const parts[] = {names.sysname, " ", names.release, " ", names.version, " ", names.machine};
    for (const char *text : parts) {
        // sysname, release, version and machine joined by spaces, cut to 255 characters.
        for (; *text && at + 1 < sizeof gCsdVersion; ++text)
            gCsdVersion[at++] = *text;
    }
    gCsdVersion[at] = '\0';
}

bool MinidumpWriter::write(int fd, const Crash &crash)
{
    // The crashing thread first, then every other one; their stacks are in the maps read after.
    gProcess = crash.process;
    // Slot 0 is the crashing thread with the registers its signal interrupted; the exception
    // stream relies on it being first.
    ThreadContextCollector::Thread &crashing = gThreads[0];
    crashing.threadId = crash.threadId;
    crashing.context = crash.context;
    const size_t threadCount =
        1 + ThreadContextCollector::collect(crash.process, crash.threadId, gThreads + 1, kMaxThreads - 1);

    readMaps();
    gMappingCount = ProcMapsParser::parse(gMaps, gMapsLength, gMappings, kMaxMappings);
    collectModules();
    for (size_t i = 0; i < threadCount; ++i)
        findStack(gThreads[i].context.rsp, gStacks[i].start, gStacks[i].end);
    separateStacks(threadCount);

    // Layout: header, directory, fixed records, variable records, the stack bytes last.
    constexpr uint32_t streamCount = 7;
    // Every offset is fixed before anything is written, each record starting at a multiple of 8.
    uint32_t at = sizeof(Header);
    const uint32_t directoryRva = at;
    at = align8(at + streamCount * sizeof(Directory));
    const uint32_t systemInfoRva = at;
    at = align8(at + sizeof(SystemInfo));
    const uint32_t csdRva = at;
    // Converted into gUnits now for its length; the module loop reuses gUnits only after this text
    // has been written.
    const size_t csdUnits = toUtf16(gCsdVersion, std::strlen(gCsdVersion), gUnits, kMaxPathUnits);
    // A string record is a 4-byte byte count, the units and a zero unit: "Linux" takes 4 + 12 = 16
    // bytes.
    at = align8(at + 4 + static_cast<uint32_t>(csdUnits + 1) * 2);
    const uint32_t miscRva = at;
    at = align8(at + sizeof(MiscInfo));
    const uint32_t threadListRva = at;
    // A 4-byte count then 48 bytes per thread: 3 threads take 148, aligned to 152.
    const uint32_t threadListSize = 4 + static_cast<uint32_t>(threadCount * sizeof(Thread));
    at = align8(at + threadListSize);
    const uint32_t exceptionRva = at;
    at = align8(at + sizeof(ExceptionStream));
    const uint32_t contextsRva = at;
    static_assert(sizeof(ContextAmd64) % 8 == 0);
    at = align8(at + static_cast<uint32_t>(threadCount * sizeof(ContextAmd64)));
    uint32_t memoryCount = 0;
    for (size_t i = 0; i < threadCount; ++i)
        memoryCount += gStacks[i].end > gStacks[i].start ? 1 : 0;
    const uint32_t moduleListRva = at;
    const uint32_t moduleListSize = 4 + static_cast<uint32_t>(gModuleCount * sizeof(Module));
    at = align8(at + moduleListSize);
    const uint32_t memoryListRva = at;
    const uint32_t memoryListSize = 4 + memoryCount * static_cast<uint32_t>(sizeof(MemoryDescriptor));
    at = align8(at + memoryListSize);
    const uint32_t mapsRva = at;
    at = align8(at + static_cast<uint32_t>(gMapsLength));
    const uint32_t modulesDataRva = at;
    // Each module's name record and CodeView record (4-byte signature plus build ID), aligned to
    // 8; the write loop must advance dataAt by the same amounts, which it does because both
    // convert the path with the same cap.
    for (size_t i = 0; i < gModuleCount; ++i)
        at = align8(at + 4 + static_cast<uint32_t>(gModules[i].nameUnits + 1) * 2 + 4 +
                    static_cast<uint32_t>(gModules[i].buildIdLength));
    for (size_t i = 0; i < threadCount; ++i) {
        gStacks[i].rva = at;
        at = align8(at + static_cast<uint32_t>(gStacks[i].end - gStacks[i].start));
    }

    bool ok = true;

    const Header header{
        kSignature, kVersion, streamCount, directoryRva, 0, static_cast<uint32_t>(time(nullptr)), 0};
    ok &= putAt(fd, 0, &header, sizeof header);

    const Directory directory[streamCount] = {
        {kThreadListStream, {threadListSize, threadListRva}},
        {kModuleListStream, {moduleListSize, moduleListRva}},
        {kMemoryListStream, {memoryListSize, memoryListRva}},
        {kExceptionStream, {sizeof(ExceptionStream), exceptionRva}},
        {kSystemInfoStream, {sizeof(SystemInfo), systemInfoRva}},
        {kMiscInfoStream, {sizeof(MiscInfo), miscRva}},
        {kLinuxMapsStream, {static_cast<uint32_t>(gMapsLength), mapsRva}},
    };
    ok &= putAt(fd, directoryRva, directory, sizeof directory);

    SystemInfo system;
    std::memset(&system, 0, sizeof system);
    system.processorArchitecture = kArchitectureAmd64;
    system.numberOfProcessors = gProcessors;
    system.majorVersion = gKernelVersion[0];
    system.minorVersion = gKernelVersion[1];
    system.buildNumber = gKernelVersion[2];
    system.platformId = kPlatformLinux;
    system.csdVersionRva = csdRva;
    ok &= putAt(fd, systemInfoRva, &system, sizeof system);

    const uint32_t csdBytes = static_cast<uint32_t>(csdUnits * 2);
    gUnits[csdUnits] = 0;
    ok &= putAt(fd, csdRva, &csdBytes, 4);
    ok &= putAt(fd, csdRva + 4, gUnits, csdBytes + 2);

    const MiscInfo misc{sizeof(MiscInfo), kMiscProcessId, static_cast<uint32_t>(crash.process), 0, 0, 0};
    ok &= putAt(fd, miscRva, &misc, sizeof misc);

    const auto threadTotal = static_cast<uint32_t>(threadCount);
    ok &= putAt(fd, threadListRva, &threadTotal, 4);
    ok &= putAt(fd, memoryListRva, &memoryCount, 4);
    uint32_t memoryAt = memoryListRva + 4;
    for (size_t i = 0; i < threadCount; ++i) {
        const uint32_t contextRva = contextsRva + static_cast<uint32_t>(i * sizeof(ContextAmd64));
        const Stack &stack = gStacks[i];
        const auto stackSize = static_cast<uint32_t>(stack.end - stack.start);
        Thread thread;
        std::memset(&thread, 0, sizeof thread);
        thread.threadId = gThreads[i].threadId;
        thread.stack = {stack.start, {stackSize, stack.rva}};
        thread.context = {sizeof(ContextAmd64), contextRva};
        ok &=
            putAt(fd, threadListRva + 4 + static_cast<uint32_t>(i * sizeof(Thread)), &thread, sizeof thread);
        ok &= putAt(fd, contextRva, &gThreads[i].context, sizeof(ContextAmd64));
        // A thread with an empty stack is still listed, with a zero-size stack and no memory
        // descriptor.
        if (stackSize == 0)
            continue;
        ok &= putAt(fd, memoryAt, &thread.stack, sizeof thread.stack);
        memoryAt += sizeof thread.stack;
        ok &= copyAt(fd, stack.rva, stack.start, stackSize);
    }

    ExceptionStream exception;
    std::memset(&exception, 0, sizeof exception);
    exception.threadId = crashing.threadId;
    exception.exceptionCode = static_cast<uint32_t>(crash.signal);
    exception.exceptionFlags = static_cast<uint32_t>(crash.code);
    // The address is only meaningful for a fault raised by the processor, not for a sent signal.
    if (isFault(crash.signal) && crash.code > 0)
        exception.exceptionAddress = crash.address;
    // The crashing thread's registers, the first in the contexts.
    exception.threadContext = {sizeof(ContextAmd64), contextsRva};
    ok &= putAt(fd, exceptionRva, &exception, sizeof exception);

    const auto moduleCount = static_cast<uint32_t>(gModuleCount);
    ok &= putAt(fd, moduleListRva, &moduleCount, 4);
    uint32_t dataAt = modulesDataRva;
    for (size_t i = 0; i < gModuleCount; ++i) {
        const ModuleRecord &record = gModules[i];
        Module module;
        std::memset(&module, 0, sizeof module);
        module.baseOfImage = record.start;
        module.sizeOfImage = static_cast<uint32_t>(record.end - record.start);
        module.moduleNameRva = dataAt;
        // Converted again into gUnits, free now since the system text was written.
        const size_t units = toUtf16(record.path, record.pathLength, gUnits, kMaxPathUnits);
        gUnits[units] = 0;
        const uint32_t nameBytes = static_cast<uint32_t>(units * 2);
        ok &= putAt(fd, dataAt, &nameBytes, 4);
        ok &= putAt(fd, dataAt + 4, gUnits, nameBytes + 2);
        const uint32_t cvRva = dataAt + 4 + nameBytes + 2;
        const uint32_t cvSize = 4 + static_cast<uint32_t>(record.buildIdLength);
        // With no build ID found the record is the signature alone.
        ok &= putAt(fd, cvRva, &kCodeViewElfBuildId, 4);
        ok &= putAt(fd, cvRva + 4, record.buildId, record.buildIdLength);
        module.cvRecord = {cvSize, cvRva};
        ok &=
            putAt(fd, moduleListRva + 4 + static_cast<uint32_t>(i * sizeof(Module)), &module, sizeof module);
        dataAt = align8(cvRva + cvSize);
    }

    ok &= putAt(fd, mapsRva, gMaps, gMapsLength);
    // False when any write failed; unreadable memory does not make it false.
    return ok;
}
