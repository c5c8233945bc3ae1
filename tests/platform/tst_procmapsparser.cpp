/*
 * Tests ProcMapsParser on text in the /proc/<pid>/maps format. parseLine splits one line, given as
 * begin and end pointers, into a Mapping of address range, readability, file offset, inode and
 * path. parse walks a whole text line by line into an array supplied by the caller, stopping at
 * its capacity. Rows cover libraries, anonymous and special mappings, paths with spaces,
 * upper-case hex, and lines that are broken or cut short.
 */
#include "ProcMapsParser.h"

#include <QByteArray>
#include <QList>
#include <QTest>

using Mapping = ProcMapsParser::Mapping;

class tst_ProcMapsParser : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        // The columns after parsed are compared only when parsed is true; rows that must fail fill
        // them with zeros.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint64>("end");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<quint64>("inode");
        QTest::addColumn<QByteArray>("path");

        // The run of spaces after the inode is padding: the expected path contains none of it.
        QTest::newRow("library")
            << QByteArray("7f12a4c00000-7f12a4c28000 r--p 00000000 fe:01 1835021                    "
                          "/usr/lib/x86_64-linux-gnu/libc.so.6")
            << true << 0x7f12a4c00000ULL << 0x7f12a4c28000ULL << true << 0ULL << 1835021ULL
            << QByteArray("/usr/lib/x86_64-linux-gnu/libc.so.6");
        // The offset field is hex, so 00028000 is expected as 0x28000.
        QTest::newRow("code segment at an offset")
            << QByteArray("7f12a4c28000-7f12a4dbd000 r-xp 00028000 fe:01 1835021 /lib/libc.so.6") << true
            << 0x7f12a4c28000ULL << 0x7f12a4dbd000ULL << true << 0x28000ULL << 1835021ULL
            << QByteArray("/lib/libc.so.6");
        // An anonymous mapping has no path, so the expected path is empty and pathLength must be
        // 0.
        QTest::newRow("anonymous") << QByteArray("7f12a4e00000-7f12a4e01000 rw-p 00000000 00:00 0 ") << true
                                   << 0x7f12a4e00000ULL << 0x7f12a4e01000ULL << true << 0ULL << 0ULL
                                   << QByteArray();
        // The space after the inode is not required.
        QTest::newRow("anonymous without trailing space")
            << QByteArray("7f12a4e00000-7f12a4e01000 rw-p 00000000 00:00 0") << true << 0x7f12a4e00000ULL
            << 0x7f12a4e01000ULL << true << 0ULL << 0ULL << QByteArray();
        // Readability comes from the first permission character: '-' gives false.
        QTest::newRow("guard page not readable")
            << QByteArray("7f12a3000000-7f12a3001000 ---p 00000000 00:00 0 ") << true << 0x7f12a3000000ULL
            << 0x7f12a3001000ULL << false << 0ULL << 0ULL << QByteArray();
        QTest::newRow("stack") << QByteArray("7ffc1a2b3000-7ffc1a2d4000 rw-p 00000000 00:00 0  [stack]")
                               << true << 0x7ffc1a2b3000ULL << 0x7ffc1a2d4000ULL << true << 0ULL << 0ULL
                               << QByteArray("[stack]");
        // Addresses at the top of the 64-bit range must come through whole, and --xp counts as not
        // readable even though it is executable.
        QTest::newRow("vsyscall at the top of the address space")
            << QByteArray("ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]") << true
            << 0xffffffffff600000ULL << 0xffffffffff601000ULL << false << 0ULL << 0ULL
            << QByteArray("[vsyscall]");
        // Everything after the inode up to the end of the line is the path, including inner spaces
        // and the " (deleted)" suffix.
        QTest::newRow("path with spaces and a deleted mark")
            << QByteArray("55d0c0a00000-55d0c0a10000 r--p 00001000 fe:01 42 /home/bob smith/app (deleted)")
            << true << 0x55d0c0a00000ULL << 0x55d0c0a10000ULL << true << 0x1000ULL << 42ULL
            << QByteArray("/home/bob smith/app (deleted)");
        // Hex digits are accepted in either case: 0000ABCD is expected as 0xabcd.
        QTest::newRow("upper-case hex")
            << QByteArray("7F00-7FFF r--p 0000ABCD 08:01 7 /x") << true << 0x7f00ULL << 0x7fffULL << true
            << 0xabcdULL << 7ULL << QByteArray("/x");
        // A start address with no '-' fails, and so does a '-' with no end address after it.
        QTest::newRow("no range") << QByteArray("7f00 r--p 00000000 08:01 7 /x") << false << 0ULL << 0ULL
                                  << false << 0ULL << 0ULL << QByteArray();
        QTest::newRow("range without an end") << QByteArray("7f00- r--p 00000000 08:01 7 /x") << false << 0ULL
                                              << 0ULL << false << 0ULL << 0ULL << QByteArray();
        // A line that ends right after the permissions is rejected.
        QTest::newRow("cut after the permissions")
            << QByteArray("7f00-7fff r--p") << false << 0ULL << 0ULL << false << 0ULL << 0ULL << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << 0ULL << 0ULL << false << 0ULL << 0ULL
                               << QByteArray();
    }

    void parseLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        Mapping mapping{};
        // The end pointer is one past the last byte, so the line needs no newline or terminator.
        QCOMPARE(ProcMapsParser::parseLine(line.constData(), line.constData() + line.size(), mapping),
                 parsed);
        if (!parsed)
            return;
        QTEST(quint64(mapping.start), "start");
        QTEST(quint64(mapping.end), "end");
        QTEST(mapping.readable, "readable");
        QTEST(quint64(mapping.offset), "offset");
        QTEST(quint64(mapping.inode), "inode");
        // The path is read as path plus pathLength bytes, not as a NUL-terminated string.
        QTEST(QByteArray(mapping.path, int(mapping.pathLength)), "path");
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<quint64>>("starts");

        // Three lines with consecutive ranges, ending in a newline; the rows below are built from
        // this text.
        const QByteArray three("1000-2000 r--p 00000000 08:01 7 /a\n"
                               "2000-3000 r-xp 00001000 08:01 7 /a\n"
                               "3000-4000 rw-p 00000000 00:00 0\n");
        QTest::newRow("every line") << three << 8 << QList<quint64>{0x1000, 0x2000, 0x3000};
        // chopped(1) removes the final newline, and the last line must still be parsed.
        QTest::newRow("no newline after the last line")
            << three.chopped(1) << 8 << QList<quint64>{0x1000, 0x2000, 0x3000};
        // A garbage line and an empty line are both skipped, and parsing carries on past them,
        // giving 0x1000 and 0x3000.
        QTest::newRow("a broken line is skipped")
            << QByteArray("1000-2000 r--p 00000000 08:01 7 /a\ngarbage\n\n3000-4000 rw-p 00000000 00:00 0\n")
            << 8 << QList<quint64>{0x1000, 0x3000};
        // With capacity 2, parse returns 2 and the third line's mapping is absent.
        QTest::newRow("stops at capacity") << three << 2 << QList<quint64>{0x1000, 0x2000};
        QTest::newRow("empty") << QByteArray() << 8 << QList<quint64>{};
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, capacity);
        QFETCH(QList<quint64>, starts);
        // The list is sized to the capacity, and only the first count entries returned by parse
        // are read.
        QList<Mapping> mappings(capacity);
        const size_t count =
            ProcMapsParser::parse(text.constData(), size_t(text.size()), mappings.data(), size_t(capacity));
        QList<quint64> parsed;
        for (size_t i = 0; i < count; ++i)
            parsed.append(mappings[qsizetype(i)].start);
        QCOMPARE(parsed, starts);
    }
};

QTEST_GUILESS_MAIN(tst_ProcMapsParser)
#include "tst_procmapsparser.moc"
