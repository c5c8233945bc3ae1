/*
 * Reads a thread's status and syscall text in place and builds its /proc paths, without
 * allocating. valueOf finds a keyed line for parseStatus. parseSyscall walks the call number and
 * its 0x fields with parseHex. path assembles its text with append and appendNumber, which stop
 * one byte short of capacity so that the terminator always fits.
 */
#include "ProcTaskParser.h"

#include <cstring>

namespace {

bool hexDigit(char c, uint64_t &digit)
{
    if (c >= '0' && c <= '9')
        digit = static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
        digit = static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        digit = static_cast<uint64_t>(c - 'A' + 10);
    else
        return false;
    return true;
}

// Hex digits up to the first other character; at most 16 of them, at least one.
bool parseHex(const char *&p, const char *end, uint64_t &value)
{
    value = 0;
    size_t digits = 0;
    uint64_t digit;
    while (p < end && hexDigit(*p, digit)) {
        // A seventeenth digit would not fit in 64 bits, so the whole number is refused.
        if (++digits > 16)
            return false;
        value = value << 4 | digit;
        ++p;
    }
    return digits > 0;
}

// The text after "key" at the start of a line, or null.
const char *valueOf(const char *text, const char *end, const char *key)
{
    const size_t keyLength = std::strlen(key);
    for (const char *line = text; line < end;) {
        // Only the start of each line is compared, and the first matching line wins.
        if (static_cast<size_t>(end - line) >= keyLength && std::memcmp(line, key, keyLength) == 0)
            return line + keyLength;
        while (line < end && *line != '\n')
            ++line;
        // Steps past the newline, or past end on a last line without one, which ends the loop.
        ++line;
    }
    return nullptr;
}

void skipBlanks(const char *&p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

void append(char *path, size_t capacity, size_t &at, const char *text)
{
    // Keeps the last byte free for the terminator that path writes; longer text is cut short.
    for (; *text && at + 1 < capacity; ++text)
        path[at++] = *text;
}

void appendNumber(char *path, size_t capacity, size_t &at, uint32_t number)
{
    // Ten digits hold any uint32_t, whose largest value is 4294967295.
    char digits[10];
    size_t count = 0;
    // Digits are produced lowest first, so 123 is stored as "321" and copied out reversed; the
    // do-while makes 0 give "0".
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0 && at + 1 < capacity)
        path[at++] = digits[--count];
}

} // namespace

void ProcTaskParser::path(char *path, size_t capacity, uint32_t process, uint32_t threadId, const char *leaf)
{
    // With no room even for a terminator, nothing is written.
    if (capacity == 0)
        return;
    size_t at = 0;
    append(path, capacity, at, "/proc/");
    appendNumber(path, capacity, at, process);
    if (threadId != 0) {
        append(path, capacity, at, "/task/");
        appendNumber(path, capacity, at, threadId);
    }
    append(path, capacity, at, "/");
    append(path, capacity, at, leaf);
    // at is at most capacity - 1 here; process 42 and thread 43 give "/proc/42/task/43/syscall".
    path[at] = '\0';
}

bool ProcTaskParser::parseStatus(const char *text, size_t length, Status &status)
{
    const char *const end = text + length;
    const char *state = valueOf(text, end, "State:");
    if (!state)
        return false;
    skipBlanks(state, end);
    // "State:\tS (sleeping)" gives 'S'; a value that does not start with an uppercase letter is
    // refused.
    if (state == end || *state < 'A' || *state > 'Z')
        return false;
    status.state = *state;
    return true;
}

bool ProcTaskParser::parseSyscall(const char *text, size_t length, uint64_t &stackPointer,
                                  uint64_t &instructionPointer)
{
    const char *p = text;
    const char *const end = text + length;
    // The system call's number: decimal, -1 when the thread waits outside one.
    const bool outside = p < end && *p == '-';
    if (outside)
        ++p;
    const char *digits = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    if (p == digits)
        return false;
    // At most six arguments plus the stack and instruction pointers.
    uint64_t fields[8];
    size_t count = 0;
    while (p < end && *p == ' ') {
        ++p;
        // Each field is a space, then "0x" and hex digits; a ninth field is refused.
        if (count == 8 || end - p < 2 || p[0] != '0' || p[1] != 'x')
            return false;
        p += 2;
        if (!parseHex(p, end, fields[count++]))
            return false;
    }
    // At most one newline may follow the last field.
    if (p != end && !(*p == '\n' && p + 1 == end))
        return false;
    // "-1 0x7ffd1000 0x401a2c" has two fields and passes; a call number needs all eight.
    if (count != (outside ? 2u : 8u))
        return false;
    // The pointers are always the last two fields.
    stackPointer = fields[count - 2];
    instructionPointer = fields[count - 1];
    return true;
}
