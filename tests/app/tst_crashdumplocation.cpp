/*
 * Checks CrashDumpLocation in two ways. fileName turns a start time into a name with
 * month-day-year and hour-minute-second, each field zero-padded, followed by a version suffix.
 * prepareFolder must accept a folder it creates along with missing parents, or an existing folder
 * private to its owner. It must reject group- or world-writable folders, a symbolic link to a
 * private folder and a plain file.
 */
#include "CrashDumpLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_CrashDumpLocation : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("name");
        QTest::newRow("morning") << QDateTime(QDate(2024, 3, 21), QTime(9, 5, 7))
                                 << "kelvara_03-21-2024_09-05-07_v1_0_0_0.dmp";
        // At midnight the hour and minute still take two digits each, and so do a single-digit
        // month and day.
        QTest::newRow("midnight") << QDateTime(QDate(2025, 2, 1), QTime(0, 0, 9))
                                  << "kelvara_02-01-2025_00-00-09_v1_0_0_0.dmp";
        QTest::newRow("two-digit fields") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))
                                          << "kelvara_12-31-2026_23-59-58_v1_0_0_0.dmp";
    }

    void fileName()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, name);
        QCOMPARE(CrashDumpLocation::fileName(start), name);
    }

    void prepareFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing, with missing parents") << "missing" << true;
        QTest::newRow("private folder") << "private" << true;
        QTest::newRow("group-writable folder") << "group-writable" << false;
        QTest::newRow("world-writable folder") << "world-writable" << false;
        QTest::newRow("symbolic link to a folder") << "link" << false;
        QTest::newRow("plain file") << "file" << false;
    }

    void prepareFolder()
    {
        QFETCH(QString, setup);
        QFETCH(bool, accepted);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QString folder = root.filePath("PELTRAX");
        const QByteArray encoded = QFile::encodeName(folder);
        if (setup == "missing") {
            // Two levels of parents are missing, so prepareFolder has to create all of them.
            folder = root.filePath("a/b/PELTRAX");
        } else if (setup == "private") {
            QCOMPARE(mkdir(encoded.constData(), 0700), 0);
        } else if (setup == "group-writable" || setup == "world-writable") {
            QCOMPARE(mkdir(encoded.constData(), 0700), 0);
            // chmod follows mkdir because the umask can narrow mkdir's mode; only chmod sets the
            // group or world write bit for sure.
            QCOMPARE(chmod(encoded.constData(), setup == "group-writable" ? 0770 : 0777), 0);
        } else if (setup == "link") {
            QVERIFY(QDir(root.path()).mkdir("elsewhere"));
            // The link's target is private, so the rejection can come only from the path being a
            // link.
            QCOMPARE(chmod(QFile::encodeName(root.filePath("elsewhere")).constData(), 0700), 0);
            QVERIFY(QFile::link(root.filePath("elsewhere"), folder));
        } else if (setup == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QCOMPARE(CrashDumpLocation::prepareFolder(folder), accepted);
        if (setup == "missing") {
            struct stat status;
            // A folder prepareFolder creates must end up owner-only, 0700, checked with lstat on
            // the path itself.
            QCOMPARE(lstat(QFile::encodeName(folder).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, 0700u);
        }
    }
};

QTEST_GUILESS_MAIN(tst_CrashDumpLocation)
#include "tst_crashdumplocation.moc"
