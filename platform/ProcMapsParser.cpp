/*
 * Splits a maps text into lines and reads each one in place, without allocating. parse cuts the
 * text at each newline and passes the line to parseLine. parseLine reads the range, the read flag,
 * the offset and the inode with small helpers that move a shared pointer forward. The path it
 * returns points into the caller's text.
 */
#include "ProcMapsParser.h"

namespace {

// Reads hex digits from p and leaves p on the first other character; false when there is no digit,
// so "7f3a-" gives 0x7f3a with p on the dash.
bool parseHex(const char *&p, const char *end, uint64_t &value)
{
    const char *begin = p;
    value = 0;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
        ++p;
    }
    return p != begin;
}

void skipSpaces(const char *&p, const char *end)
{
    while (p < end && *p == ' ')
        ++p;
}

void skipField(const char *&p, const char *end)
{
    while (p < end && *p != ' ' && *p != '\n')
        ++p;
}

} // namespace

bool ProcMapsParser::parseLine(const char *p, const char *end, Mapping &m)
{
    // The line must start with hex, a dash, hex: "400000-452000" gives start 0x400000 and end
    // 0x452000.
    if (!parseHex(p, end, m.start) || p >= end || *p++ != '-' || !parseHex(p, end, m.end))
        return false;
    skipSpaces(p, end);
    // Only the first letter of the permissions counts; skipField then passes the rest, such as
    // "r-xp".
    m.readable = p < end && *p == 'r';
    skipField(p, end);
    skipSpaces(p, end);
    if (!parseHex(p, end, m.offset))
        return false;
    skipSpaces(p, end);
    skipField(p, end); // device
    skipSpaces(p, end);
    m.inode = 0;
    // A decimal inode; with no digits it stays 0.
    while (p < end && *p >= '0' && *p <= '9')
        m.inode = m.inode * 10 + static_cast<uint64_t>(*p++ - '0');
    skipSpaces(p, end);
    // The path is whatever follows the spaces, possibly empty, so the text must outlive the
    // mapping.
    m.path = p;
    m.pathLength = static_cast<size_t>(end - p);
    return true;
}

size_t ProcMapsParser::parse(const char *text, size_t length, Mapping *mappings, size_t capacity)
{
    size_t count = 0;
    const char *p = text;
    const char *const end = text + length;
    while (p < end && count < capacity) {
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // A line that does not parse is dropped and its slot reused; lines left once capacity is
        // reached are not read.
        if (parseLine(p, lineEnd, mappings[count]))
            ++count;
        // If the text has no final newline this steps one past end, which ends the loop.
        p = lineEnd + 1;
    }
    return count;
}
