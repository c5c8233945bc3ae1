#include "AccessHint.h"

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

    void namesTheNodeAndTheFix()
    {
        const QString text = AccessHint::message("/dev/hidraw3");
        QVERIFY(text.contains("/dev/hidraw3"));
        QVERIFY(AccessHint::installedRulePath().endsWith("/lib/udev/rules.d/70-kelvara-peltrax.rules"));
        QVERIFY(
            text.contains("sudo install -m 644 " + AccessHint::installedRulePath() + " /etc/udev/rules.d/"));
        QVERIFY(text.contains("udevadm control --reload-rules"));
        QVERIFY(text.contains("udevadm trigger"));
    }
};

QTEST_GUILESS_MAIN(tst_AccessHint)
#include "tst_AccessHint.moc"
