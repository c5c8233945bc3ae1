/*
 * Mirrors the minidump records the writer emits as packed structs, so each can be written to the
 * file as one raw copy of its bytes. Location pairs a size with an RVA, a byte offset from the
 * start of the file, and records refer to one another through it. The static_asserts pin each
 * struct to its size in the format, so any padding or field change fails the build instead of
 * shifting the file.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The records of a minidump (MDMP) that the writer uses, laid out byte for byte as the format
// defines them (little-endian, packed), and the format's numbers for them.
namespace Minidump {

struct __attribute__((packed)) Location
{
    uint32_t dataSize;
    uint32_t rva;
};

// The stream directory lies at streamDirectoryRva and holds numberOfStreams Directory entries.
struct __attribute__((packed)) Header
{
    uint32_t signature;
    uint32_t version;
    uint32_t numberOfStreams;
    uint32_t streamDirectoryRva;
    uint32_t checkSum;
    uint32_t timeDateStamp;
    uint64_t flags;
};

struct __attribute__((packed)) Directory
{
    uint32_t streamType;
    Location location;
};

struct __attribute__((packed)) MemoryDescriptor
{
    uint64_t startOfMemoryRange;
    Location memory;
};

// stack names the bytes saved from the thread's stack; context the register record at its RVA.
struct __attribute__((packed)) Thread
{
    uint32_t threadId;
    uint32_t suspendCount;
    uint32_t priorityClass;
    uint32_t priority;
    uint64_t teb;
    MemoryDescriptor stack;
    Location context;
};

// csdVersionRva points at a 4-byte byte count followed by UTF-16 text and a zero unit, the layout
// the writer also uses for module names.
struct __attribute__((packed)) SystemInfo
{
    uint16_t processorArchitecture;
    uint16_t processorLevel;
    uint16_t processorRevision;
    uint8_t numberOfProcessors;
    uint8_t productType;
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;
    uint32_t csdVersionRva;
    uint16_t suiteMask;
    uint16_t reserved2;
    uint32_t cpu[6];
};

// cvRecord points at a 4-byte signature followed by the image's build ID.
struct __attribute__((packed)) Module
{
    uint64_t baseOfImage;
    uint32_t sizeOfImage;
    uint32_t checkSum;
    uint32_t timeDateStamp;
    uint32_t moduleNameRva;
    uint32_t versionInfo[13];
    Location cvRecord;
    Location miscRecord;
    uint64_t reserved0;
    uint64_t reserved1;
};

// threadContext points at the crashing thread's register record.
struct __attribute__((packed)) ExceptionStream
{
    uint32_t threadId;
    uint32_t alignment;
    uint32_t exceptionCode;
    uint32_t exceptionFlags;
    uint64_t exceptionRecord;
    uint64_t exceptionAddress;
    uint32_t numberParameters;
    uint32_t unusedAlignment;
    uint64_t exceptionInformation[15];
    Location threadContext;
};

struct __attribute__((packed)) MiscInfo
{
    uint32_t sizeOfInfo;
    uint32_t flags1;
    uint32_t processId;
    uint32_t processCreateTime;
    uint32_t processUserTime;
    uint32_t processKernelTime;
};

struct __attribute__((packed)) ContextAmd64
{
    uint64_t home[6];
    uint32_t contextFlags;
    uint32_t mxCsr;
    uint16_t cs, ds, es, fs, gs, ss;
    uint32_t eflags;
    uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip;
    uint8_t fltSave[512];
    uint8_t vectorRegister[26 * 16];
    uint64_t vectorControl;
    uint64_t debugControl;
    uint64_t lastBranchToRip;
    uint64_t lastBranchFromRip;
    uint64_t lastExceptionToRip;
    uint64_t lastExceptionFromRip;
};

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(ContextAmd64) == 1232);
// Readers find the instruction pointer at this offset, so the order of every field before it is
// fixed too.
static_assert(offsetof(ContextAmd64, rip) == 248);

constexpr uint32_t kSignature = 0x504d444d; // "MDMP"
constexpr uint32_t kVersion = 0xa793;
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kMiscInfoStream = 15;
// The stream that carries the process's maps text as read, unparsed.
constexpr uint32_t kLinuxMapsStream = 0x47670009;
constexpr uint16_t kArchitectureAmd64 = 9;
constexpr uint32_t kPlatformLinux = 0x8201;
constexpr uint32_t kContextAmd64All = 0x00100000 | 0x1 | 0x2 | 0x4 | 0x8; // control, integer, segments, float
constexpr uint32_t kMiscProcessId = 0x1;
constexpr uint32_t kCodeViewElfBuildId = 0x4270454c; // "BpEL"

} // namespace Minidump
