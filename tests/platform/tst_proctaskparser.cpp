#include "ProcTaskParser.h"

#include <QByteArray>
#include <QTest>

class tst_ProcTaskParser : public QObject
{
    Q_OBJECT

private slots:
    void parseStatus_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QChar>("state");

        // head and tail surround the State line with other fields, so the parser must find State
        // by its key rather than by its position.
        const QByteArray head("Name:\tkelvara\nUmask:\t0022\n");
        const QByteArray tail("SigIgn:\t0000000000001000\nSigCgt:"
                              "\t0000000180004a02\nCapInh:\t0000000000000000\n");
        QTest::newRow("sleeping") << head +
                                         "State:\tS "
                                         "(sleeping)\nTgid:\t42\nSigQ:\t0/"
                                         "62811\nSigPnd:\t0000000000000000\n"
                                         "ShdPnd:\t0000000000000000\nSigBlk:\t0000000000000000\n" +
                                         tail
                                  << true << QChar('S');
        QTest::newRow("running") << head + "State:\tR (running)\nSigBlk:\t0000000200000000\n"
                                 << true << QChar('R');
        // A State line that is the last line and has no newline still parses.
        QTest::newRow("zombie, last line") << head + "State:\tZ (zombie)" << true << QChar('Z');
        QTest::newRow("no state") << QByteArray("SigBlk:\t0000000000000000\n") << false << QChar();
        // The state must be a letter; '?' is rejected.
        QTest::newRow("state not a letter") << QByteArray("State:\t? (unknown)\n") << false << QChar();
        // A State key with nothing after it is rejected.
        QTest::newRow("state cut short") << QByteArray("State:\t") << false << QChar();
        QTest::newRow("empty") << QByteArray() << false << QChar();
    }

    void parseStatus()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parsed);
        ProcTaskParser::Status status{};
        QCOMPARE(ProcTaskParser::parseStatus(text.constData(), size_t(text.size()), status), parsed);
        if (parsed)
            QTEST(QChar(status.state), "state");
    }

    void path_data()
    {
        QTest::addColumn<uint>("process");
        QTest::addColumn<uint>("thread");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QByteArray>("path");
        // Thread 0 gives the process's own file, with no task part.
        QTest::newRow("process file") << 42u << 0u << 64 << QByteArray("/proc/42/maps");
        // The largest 32-bit process ID, 4294967295, must be written out in full.
        QTest::newRow("thread file") << 4294967295u << 7u << 64 << QByteArray("/proc/4294967295/task/7/maps");
        // Capacity 16 holds 15 characters and a terminator, so /proc/42/task/1234/maps is cut to
        // /proc/42/task/1.
        QTest::newRow("cut short") << 42u << 1234u << 16 << QByteArray("/proc/42/task/1");
    }

    void path()
    {
        QFETCH(uint, process);
        QFETCH(uint, thread);
        QFETCH(int, capacity);
        // The buffer is filled with '#' first, so a missing terminator would show up as extra
        // characters in the compared string.
        QByteArray path(capacity, '#');
        ProcTaskParser::path(path.data(), size_t(capacity), process, thread, "maps");
        // The buffer is read up to its first NUL, so the expected path must end exactly where
        // path() put its terminator.
        QTEST(QByteArray(path.constData()), "path");
    }

    void parseSyscall_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<quint64>("stackPointer");
        QTest::addColumn<quint64>("instructionPointer");

        // A line taken inside a system call has nine values: the call number, six arguments, then
        // the stack pointer and the instruction pointer, which are the two taken.
        QTest::newRow("in a system call") << QByteArray("0 0x3 0x7f5e1c9fed2f 0x1 0x0 0x0 0x0 0x7f5e1c9fed10 "
                                                        "0x7f5e1d2a171c\n")
                                          << true << 0x7f5e1c9fed10ULL << 0x7f5e1d2a171cULL;
        QTest::newRow("futex, upper-case hex")
            << QByteArray("202 0x55D0C0A0 0x80 0x2 0x0 0x0 0x0 0x7FFC1A2B3F00 "
                          "0x7F5E1D28E9A5\n")
            << true << 0x7ffc1a2b3f00ULL << 0x7f5e1d28e9a5ULL;
        // -1 means the task is outside a system call; only the two pointers follow it, making
        // three values in all.
        QTest::newRow("outside a system call") << QByteArray("-1 0x7ffc1a2b3f00 0x55d0c0a01234\n") << true
                                               << 0x7ffc1a2b3f00ULL << 0x55d0c0a01234ULL;
        QTest::newRow("no newline") << QByteArray("-1 0x10 0x20") << true << 0x10ULL << 0x20ULL;
        // The word "running" carries no values and is rejected.
        QTest::newRow("running") << QByteArray("running\n") << false << 0ULL << 0ULL;
        // Six values fit neither accepted shape, and neither do ten.
        QTest::newRow("too few values")
            << QByteArray("0 0x3 0x7f5e1c9fed2f 0x1 0x7f5e1c9fed10 0x7f5e1d2a171c\n") << false << 0ULL
            << 0ULL;
        QTest::newRow("too many values")
            << QByteArray("0 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9\n") << false << 0ULL << 0ULL;
        // Every value after the first must carry the 0x prefix.
        QTest::newRow("value without 0x")
            << QByteArray("-1 7ffc1a2b3f00 0x55d0c0a01234\n") << false << 0ULL << 0ULL;
        // Any text after the last value makes the line fail.
        QTest::newRow("trailing text") << QByteArray("-1 0x10 0x20 x\n") << false << 0ULL << 0ULL;
        QTest::newRow("empty") << QByteArray() << false << 0ULL << 0ULL;
    }

    void parseSyscall()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parsed);
        // Both pointers start at zero and are compared only when parsing succeeds.
        uint64_t stackPointer = 0;
        uint64_t instructionPointer = 0;
        QCOMPARE(ProcTaskParser::parseSyscall(text.constData(), size_t(text.size()), stackPointer,
                                              instructionPointer),
                 parsed);
        if (!parsed)
            return;
        QTEST(quint64(stackPointer), "stackPointer");
        QTEST(quint64(instructionPointer), "instructionPointer");
    }
};

QTEST_GUILESS_MAIN(tst_ProcTaskParser)
#include "tst_proctaskparser.moc"
