// The command bytes of the bridge requests that both device libraries send, byte for byte, and the
// flash transfers split into reports.
#include "BridgeCommands.h"

#include <QtTest>

namespace Commands = Kelvara::DeviceLogic::BridgeCommands;
using Commands::Command;

namespace {

// Copies only the command's first count bytes, so the expected bytes leave out any unused report
// space.
QByteArray bytesOf(const Command &command)
{
    return QByteArray(reinterpret_cast<const char *>(command.data()), command.count);
}

} // namespace

class TestBridgeCommands : public QObject
{
    Q_OBJECT

private slots:
    void commandBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // Payload for the two-byte I2C write row.
        const unsigned char pair[] = {0xAB, 0xCD};
        QTest::newRow("clear UART buffer")
            << bytesOf(Commands::clearUARTBuffer()) << QByteArray::fromHex("15050000000000");
        QTest::newRow("UART read") << bytesOf(Commands::uartRead())
                                   << QByteArray::fromHex("0b050000000032"
                                                          "00");
        QTest::newRow("set FX3 register")
            << bytesOf(Commands::setFX3Register(0x21, 0x7F)) << QByteArray::fromHex("0802217f00");
        QTest::newRow("get FX3 register")
            << bytesOf(Commands::getFX3Register(0x94)) << QByteArray::fromHex("09019400");
        QTest::newRow("set FPGA register")
            << bytesOf(Commands::setFPGARegister(0x0B, 0x01)) << QByteArray::fromHex("0603000b0100");
        // 16 is the longest video-processor read accepted; 17 is refused below.
        QTest::newRow("get FPGA register")
            << bytesOf(Commands::getFPGARegister(0x05, 0x80, 16)) << QByteArray::fromHex("070580051000");
        QTest::newRow("get GPIO") << bytesOf(Commands::getGpio(3)) << QByteArray::fromHex("120103");
        QTest::newRow("set GPIO high")
            << bytesOf(Commands::setGpio(3, true)) << QByteArray::fromHex("13020301");
        QTest::newRow("set GPIO low")
            << bytesOf(Commands::setGpio(4, false)) << QByteArray::fromHex("13020400");
        QTest::newRow("set SDI register") << bytesOf(Commands::setSDIRXRegister(0x30, 0x44))
                                          << QByteArray::fromHex("0c050000300044"
                                                                 "00");
        QTest::newRow("get SDI register")
            << bytesOf(Commands::getSDIRXRegister(0x30, 56)) << QByteArray::fromHex("0d0400003038");
        QTest::newRow("I2C write") << bytesOf(Commands::i2cWrite(0x50, 0x10, pair, 2))
                                   << QByteArray::fromHex("00045010abcd");
        // A null pointer with length 0 is accepted and sends only the header bytes.
        QTest::newRow("I2C write of nothing")
            << bytesOf(Commands::i2cWrite(0x50, 0x10, nullptr, 0)) << QByteArray::fromHex("00025010");
        QTest::newRow("I2C read") << bytesOf(Commands::i2cRead(0x50, 0x10, 4))
                                  << QByteArray::fromHex("010350100400");
    }

    void commandBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        // Compared as hex, so a mismatch prints readable bytes.
        QCOMPARE(bytes.toHex(), expected.toHex());
    }

    // Each refusal is logged and leaves the request without bytes, so a bridge sends nothing.
    void lengthsBeyondTheReportAreRefused()
    {
        // 46 zero bytes, one more than the longest I2C write accepted.
        const unsigned char data[46] = {};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Video-processor register read of 17"));
        QVERIFY(Commands::getFPGARegister(0, 0, 17).isRefused());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SDI register read of -1"));
        QVERIFY(Commands::getSDIRXRegister(0, -1).isRefused());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("I2C write of 46"));
        QVERIFY(Commands::i2cWrite(0x50, 0, data, 46).isRefused());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("I2C write of 2"));
        // A nonzero length with no data is refused like an overlong one.
        QVERIFY(Commands::i2cWrite(0x50, 0, nullptr, 2).isRefused());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("I2C read of 17"));
        QVERIFY(Commands::i2cRead(0x50, 0, 17).isRefused());
        // 45 bytes is the limit, so this call is accepted and logs nothing.
        QVERIFY(!Commands::i2cWrite(0x50, 0, data, 45).isRefused());
    }

    // A header with the length and its checksum, then the data from one page further in chunks of
    // 56 bytes, each in a whole report.
    void flashWriteWithHeader()
    {
        QList<QByteArray> sent;
        const QByteArray data(60, 'x');
        QVERIFY(Commands::spiWrite(0x012000, data, true, [&](const Command &command) {
            sent << bytesOf(command);
            return true;
        }));
        // 60 bytes make 1 header report plus 2 data reports, one of 56 bytes and one of 4.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].toHex(), QByteArray("020900012000"
                                             "3c000000"
                                             "c4"));
        QCOMPARE(sent[1].size(), 62);
        // The data starts one page (0x100) past 0x012000, at 0x012100.
        QCOMPARE(sent[1].left(6).toHex(), QByteArray("023c00012100"));
        QCOMPARE(sent[1].mid(6), QByteArray(56, 'x'));
        // The second chunk starts 56 (0x38) bytes on, at 0x012138.
        QCOMPARE(sent[2].left(6).toHex(), QByteArray("020800012138"));
        QCOMPARE(sent[2].mid(6, 4), QByteArray(4, 'x'));
        // The 6 header bytes plus 4 data bytes leave 52 zero bytes, which fill the report out to
        // 62.
        QCOMPARE(sent[2].mid(10), QByteArray(52, '\0'));
    }

    void flashWriteStopsAtTheFirstFailure()
    {
        int calls = 0;
        // The callback succeeds once, when calls becomes 1, and fails on the second call; spiWrite
        // must return false and stop there.
        QVERIFY(!Commands::spiWrite(0, QByteArray(200, 'x'), false,
                                    [&](const Command &) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
    }

    void flashRead()
    {
        QList<QByteArray> sent;
        QByteArray contents;
        QVERIFY(Commands::spiRead(0x000100, 60, contents,
                                  [&](const Command &command, quint8 *result, int length) {
                                      sent << bytesOf(command);
                                      // Fills each reply with 'a' plus the count of commands sent,
                                      // so the first reply is 'b' and the second 'c'.
                                      std::memset(result, 'a' + int(sent.size()), size_t(length));
                                      return true;
                                  }));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].toHex(), QByteArray("033c00000100"));
        // Like writes, reads split at 56 bytes, so the second read starts at 0x000138.
        QCOMPARE(sent[1].toHex(), QByteArray("030800000138"));
        QCOMPARE(contents, QByteArray(56, 'b') + QByteArray(4, 'c'));

        QVERIFY(!Commands::spiRead(0, 60, contents, [](const Command &, quint8 *, int) { return false; }));
        // A failed transfer leaves contents empty, not partly filled.
        QVERIFY(contents.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SPI read of 16777217"));
        // 2^24 + 1 bytes is refused before any command is sent.
        QVERIFY(!Commands::spiRead(0, (1u << 24) + 1, contents,
                                   [](const Command &, quint8 *, int) { return true; }));
    }

    void flashErase()
    {
        QList<QByteArray> sent;
        QVERIFY(Commands::spiErase(5, 2, [&](const Command &command) {
            sent << bytesOf(command);
            return true;
        }));
        // Sectors 5 and 6, each sent as two commands, in order sector by sector.
        QCOMPARE(sent, (QList<QByteArray>{QByteArray::fromHex("04020005"), QByteArray::fromHex("10020005"),
                                          QByteArray::fromHex("04020006"), QByteArray::fromHex("10020006")}));
        // A failing callback makes the erase return false.
        QVERIFY(!Commands::spiErase(5, 2, [](const Command &) { return false; }));
    }
};

QTEST_GUILESS_MAIN(TestBridgeCommands)
#include "tst_bridgecommands.moc"
