/*
 * Checks AccessHint, the warning given for a HID node that cannot be opened. It is logged for
 * permission errors and for no others, and the rule path it names is a file that exists in the
 * build tree. Its one-line text must tell how to make udev read the rule. The message rows put the
 * rule in various folders and compare the text against the exact shell command it should hold,
 * with the rule path single-quoted even when it contains spaces, quotes or shell metacharacters.
 */
#include "AccessHint.h"

#include <QFileInfo>
#include <QTest>
#include <cerrno>

using Kelvara::Platform::AccessHint;

class tst_AccessHint : public QObject
{
    Q_OBJECT

private slots:
    // Two permission errors and two other errors; the second column says whether the hint must be
    // logged for the error in the first.
    void logsOnlyForPermissionErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("logged");
        QTest::newRow("EACCES") << EACCES << true;
        QTest::newRow("EPERM") << EPERM << true;
        QTest::newRow("ENOENT") << ENOENT << false;
        QTest::newRow("ENODEV") << ENODEV << false;
    }

    void logsOnlyForPermissionErrors()
    {
        QFETCH(int, error);
        QFETCH(bool, logged);
        // Where a warning is due, the test expects exactly the text message() builds for the same
        // node, so the logged text and message() must agree. Where no warning is due, any warning
        // at all fails the row.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(AccessHint::message("/dev/hidraw3")));
        else
            QTest::failOnWarning(QRegularExpression("."));
        // The return value is checked along with the warning: EACCES gives true with the expected
        // warning, and ENOENT gives false with no warning.
        QCOMPARE(AccessHint::logIfPermissionError("/dev/hidraw3", error), logged);
    }

    // Run from the build tree, nothing is installed: the rule named is the source's, which exists.
    void namesARuleThatExists()
    {
        // installedRulePath() must name an existing file; on failure, the message prints the path
        // it gave.
        const QFileInfo rule(AccessHint::installedRulePath());
        QVERIFY2(rule.isFile(), qPrintable(rule.filePath()));
        QCOMPARE(rule.fileName(), QStringLiteral("70-kelvara-peltrax.rules"));
    }

    // One line that names the node and the rule, and what makes udev read the rule: a reload and a
    // trigger where it lies in one of udev's folders; where it does not, a copy into
    // /etc/udev/rules.d first, whose command quotes the rule's path so that it pastes as printed.
    void namesTheNodeAndTheFix_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("quotedRule");
        // A default-constructed expected quote marks a folder that udev reads, where no install
        // command may appear. Any other value is the rule path exactly as it must appear, quoted,
        // in the install command.
        const QString read;
        QTest::newRow("/usr/lib") << "/usr/lib/udev/rules.d" << read;
        QTest::newRow("/lib") << "/lib/udev/rules.d" << read;
        QTest::newRow("/etc") << "/etc/udev/rules.d" << read;
        QTest::newRow("/run") << "/run/udev/rules.d" << read;
        // In these expectations, /usr/local's rules folder counts as one that udev reads without a
        // copy.
        QTest::newRow("/usr/local") << "/usr/local/lib/udev/rules.d" << read;
        QTest::newRow("a prefix of the user's")
            << "/home/user/kelvara/lib/udev/rules.d"
            << "'/home/user/kelvara/lib/udev/rules.d/70-kelvara-peltrax.rules'";
        QTest::newRow("a space and a quote")
            << "/home/bob smith/bob's/lib/udev/rules.d"
            << R"('/home/bob smith/bob'\''s/lib/udev/rules.d/70-kelvara-peltrax.rules')";
        QTest::newRow("shell expansions")
            << R"(/tmp/$(id) `id` $HOME \n*/lib/udev/rules.d)"
            << R"('/tmp/$(id) `id` $HOME \n*/lib/udev/rules.d/70-kelvara-peltrax.rules')";
    }

    void namesTheNodeAndTheFix()
    {
        QFETCH(QString, folder);
        QFETCH(QString, quotedRule);
        const QString rule = folder + QStringLiteral("/70-kelvara-peltrax.rules");
        const QString text = AccessHint::message(QStringLiteral("/dev/hidraw3"), rule);
        QVERIFY(!text.contains(QLatin1Char('\n')));
        // The node and the rule path come first, unquoted and followed by a space; quoting applies
        // only inside the command.
        QVERIFY(text.startsWith(QStringLiteral("No permission to open /dev/hidraw3. The udev rule ") + rule +
                                ' '));
        const QString reload = QStringLiteral("sudo udevadm control --reload-rules && sudo udevadm trigger");
        // For folders udev reads, the reload command follows the fixed lead-in, and no install
        // command may appear anywhere.
        if (quotedRule.isEmpty()) {
            QVERIFY2(text.contains(QStringLiteral("udev reads it from there once told to: ") + reload),
                     qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("sudo install")), qPrintable(text));
        } else {
            // For other folders the text holds one continuous command: install the quoted rule
            // with mode 644 into /etc/udev/rules.d/, then reload and trigger, then the advice to
            // unplug.
            QVERIFY2(text.contains(QStringLiteral("udev reads it once it is copied into /etc/udev/rules.d: "
                                                  "sudo install -m 644 ") +
                                   quotedRule + QStringLiteral(" /etc/udev/rules.d/ && ") + reload +
                                   QStringLiteral("; then unplug")),
                     qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(tst_AccessHint)
#include "tst_accesshint.moc"
