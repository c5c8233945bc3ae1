#pragma once

#include <cstddef>
#include <cstdint>

// Reads the lines of /proc/PID/maps where they lie, allocating nothing, so that a crash handler can
// use it.
class ProcMapsParser
{
public:
    struct Mapping
    {
        uint64_t start;
        uint64_t end;
        bool readable;
        uint64_t offset;
        uint64_t inode;
        const char *path; // inside the parsed text, not terminated
        size_t pathLength;
    };

    // One line without its newline: "start-end perms offset dev inode   path". False when it does
    // not begin with a range or has no offset.
    static bool parseLine(const char *begin, const char *end, Mapping &mapping);

    // The lines of text that parse, in order, at most capacity of them; returns how many.
    static size_t parse(const char *text, size_t length, Mapping *mappings, size_t capacity);
};
