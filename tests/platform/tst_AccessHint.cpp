#include "AccessHint.h"

#include <QFileInfo>
#include <QTest>
#include <cerrno>

using Kelvara::Platform::AccessHint;

class tst_AccessHint : public QObject
{
    Q_OBJECT

private slots:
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
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(AccessHint::message("/dev/hidraw3")));
        else
            QTest::failOnWarning(QRegularExpression("."));
        QCOMPARE(AccessHint::logIfPermissionError("/dev/hidraw3", error), logged);
    }

    // Run from the build tree, nothing is installed: the rule named is the source's, which exists.
    void namesARuleThatExists()
    {
        const QFileInfo rule(AccessHint::installedRulePath());
        QVERIFY2(rule.isFile(), qPrintable(rule.filePath()));
        QCOMPARE(rule.fileName(), QStringLiteral("70-kelvara-peltrax.rules"));
    }

    // One line that names the node and the rule, and what makes udev read the rule: a reload where it
    // lies in one of udev's folders, a copy into /etc/udev/rules.d first where it does not.
    void namesTheNodeAndTheFix_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("read");
        QTest::newRow("/usr/lib") << "/usr/lib/udev/rules.d" << true;
        QTest::newRow("/lib") << "/lib/udev/rules.d" << true;
        QTest::newRow("/etc") << "/etc/udev/rules.d" << true;
        QTest::newRow("/usr/local") << "/usr/local/lib/udev/rules.d" << false;
        QTest::newRow("a prefix of the user's") << "/home/user/kelvara/lib/udev/rules.d" << false;
    }

    void namesTheNodeAndTheFix()
    {
        QFETCH(QString, folder);
        QFETCH(bool, read);
        const QString rule = folder + QStringLiteral("/70-kelvara-peltrax.rules");
        const QString text = AccessHint::message(QStringLiteral("/dev/hidraw3"), rule);
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QVERIFY(text.startsWith(QStringLiteral("No permission to open /dev/hidraw3. The udev rule ") + rule +
                                ' '));
        QCOMPARE(text.contains(QStringLiteral("sudo install -m 644 ") + rule +
                               QStringLiteral(" /etc/udev/rules.d/")),
                 !read);
        QVERIFY(text.contains(QStringLiteral("sudo udevadm control --reload-rules && sudo udevadm trigger")));
    }
};

QTEST_GUILESS_MAIN(tst_AccessHint)
#include "tst_AccessHint.moc"
