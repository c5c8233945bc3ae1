/*
 * Tests the firmware package reader against archives built on the fly. Each test writes update.zip
 * into a fresh root and extracts it into data/update. It then checks the validate() result, the
 * image path, and whether any file landed outside the folder. packageErrors covers bad
 * descriptions, bad checksums and entry names that reach outside the folder. The other tests cover
 * non-zip and empty files, directory entries, the size limits, extraction cut short by a bad
 * entry, and leftovers of an earlier package in the same folder.
 */
#include "FirmwarePackage.h"
#include "PrivateDataHomeMain.h"
#include "UpdateReport.h"
#include "ZipMaker.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using ZipMaker::Entry;

// Needed so the entry list can be a column of packageErrors_data.
Q_DECLARE_METATYPE(QList<ZipMaker::Entry>)

namespace {
QByteArray image(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // A fixed pattern, 3, 10, 17 and so on, wrapping at 256, so two images of the same size are
    // equal.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + 3) & 0xFF);
    return data;
}
} // namespace

class FirmwarePackageTest : public QObject
{
    Q_OBJECT

private:
    // Every test works under its own root: the package next to a "data" folder, whose
    // "data/<base name>" is the extraction folder, so escapes land in root or data.
    QTemporaryDir m_root;
    QString packagePath(const QString &name = QStringLiteral("update.zip")) const
    {
        return m_root.filePath(name);
    }
    QString folder() const { return m_root.filePath(QStringLiteral("data/update")); }
    QStringList filesOutsideFolder() const;
    QString run(const QList<Entry> &entries, FirmwarePackage *package);

private slots:
    void init();
    void extractionFolderFollowsBaseName();
    void validPackage();
    void packageErrors_data();
    void packageErrors();
    void nonZipFile();
    void emptyArchive();
    void directoriesOnly();
    void firstErrorStopsExtraction();
    void oversizeEntryIsRefused();
    void oversizeImageIsRefused();
    void leftoversOfAnEarlierPackageAreIgnored();
    void existingFilesAreOverwritten();
};

void FirmwarePackageTest::init()
{
    QVERIFY(m_root.isValid());
    // Removing the whole root also removes files an earlier test may have let escape; mkpath then
    // makes the root and the extraction folder again.
    QDir(m_root.path()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
}

QStringList FirmwarePackageTest::filesOutsideFolder() const
{
    QStringList outside;
    // Hidden files are included, so an escaped dot-file would still be caught.
    QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The package itself is the one file allowed outside the extraction folder.
        if (path != packagePath() && !path.startsWith(folder() + QLatin1Char('/')))
            outside << path;
    }
    return outside;
}

QString FirmwarePackageTest::run(const QList<Entry> &entries, FirmwarePackage *package)
{
    // A refused test archive is reported with its own text, so it can never match an expected
    // package error.
    if (!ZipMaker::write(packagePath(), entries))
        return QStringLiteral("test archive not written");
    const QString error = package->extract(QFileInfo(packagePath()));
    // Validation only runs after a clean extraction; an extraction error is returned as it stands.
    return error.isEmpty() ? package->validate() : error;
}

void FirmwarePackageTest::extractionFolderFollowsBaseName()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The app data location must lie under the private data home, so nothing is written to the
    // real home.
    QVERIFY(appData.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    // The base name stops at the first dot, so update.final.zip gives the folder update.
    QCOMPARE(FirmwarePackage::extractionFolderFor(QFileInfo(QStringLiteral("/fw/update.final.zip"))),
             appData + QStringLiteral("/update"));
}

void FirmwarePackageTest::validPackage()
{
    const QByteArray data = image(1000);
    FirmwarePackage package(folder());
    QCOMPARE(run(ZipMaker::package(data), &package), QString());
    QCOMPARE(package.imagePath(), folder() + QStringLiteral("/firmware.bin"));
    QFile extracted(package.imagePath());
    QVERIFY(extracted.open(QIODevice::ReadOnly));
    QCOMPARE(extracted.readAll(), data);
}

void FirmwarePackageTest::packageErrors_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("error");

    const QByteArray data = image(100);
    const QByteArray sum = ZipMaker::sha256Hex(data);
    const Entry fw{"firmware.bin", data};

    // The checksum comparison is case-sensitive: sha256Hex gives lower-case hex, and the same
    // digest in upper case is refused.
    QTest::newRow("upper-case checksum")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("firmware.bin", sum.toUpper())}, fw}
        << "invalid firmware file - integrity checksum failed";
    QTest::newRow("checksum of another image")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("firmware.bin", ZipMaker::sha256Hex("other"))}, fw}
        << "invalid firmware file - integrity checksum failed";
    QTest::newRow("no checksum key") << QList<Entry>{{"Updater.ini",
                                                      "[Device Firmware]\nIMAGE=firmware.bin\n"},
                                                     fw}
                                     << "invalid firmware file - integrity checksum failed";
    QTest::newRow("no INI") << QList<Entry>{fw} << "invalid configuration file - not found";
    QTest::newRow("empty INI") << QList<Entry>{{"Updater.ini", ""}, fw}
                               << "invalid configuration file - empty";
    // A description without the [Device Firmware] image key counts as a wrong structure, the same
    // as an empty image name.
    QTest::newRow("no image key") << QList<Entry>{{"Updater.ini", "[Checksums]\nIMAGE=" + sum + "\n"}, fw}
                                  << "invalid configuration file - wrong file structure";
    QTest::newRow("empty image key") << QList<Entry>{{"Updater.ini", ZipMaker::ini("", sum)}, fw}
                                     << "invalid configuration file - wrong file structure";
    QTest::newRow("image not in archive")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("missing.bin", sum)}, fw}
        << "invalid firmware file - not found";
    // An image name with any folder part, a parent, a subfolder or an absolute path, is refused as
    // a wrong structure before the archive is searched for it.
    QTest::newRow("image name with a parent folder")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("../update.zip", sum)}, fw}
        << "invalid configuration file - wrong file structure";
    QTest::newRow("image name with a folder")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("sub/firmware.bin", sum)}, fw}
        << "invalid configuration file - wrong file structure";
    QTest::newRow("absolute image name")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("/etc/hostname", sum)}, fw}
        << "invalid configuration file - wrong file structure";
    // Entry names are checked while extracting, so a name below or outside the folder fails
    // extraction and the message carries the raw name.
    QTest::newRow("entry in a subfolder")
        << QList<Entry>{{"Updater.ini", ZipMaker::ini("firmware.bin", sum)}, {"sub/firmware.bin", data}}
        << "cannot extracting file sub/firmware.bin";
    QTest::newRow("parent-folder entry")
        << QList<Entry>{{"../evil.bin", data}, fw} << "cannot extracting file ../evil.bin";
    QTest::newRow("deep parent-folder entry")
        << QList<Entry>{{"a/../../../evil.bin", data}} << "cannot extracting file a/../../../evil.bin";
    // The absolute name is the real root path, so an extraction that wrote it would show up in
    // filesOutsideFolder.
    QTest::newRow("absolute entry") << QList<Entry>{{QFile::encodeName(m_root.filePath("evil.bin")), data}}
                                    << "cannot extracting file " + m_root.filePath("evil.bin");
    QTest::newRow("drive-letter entry")
        << QList<Entry>{{"C:/evil.bin", data}} << "cannot extracting file C:/evil.bin";
    QTest::newRow("backslash-rooted entry")
        << QList<Entry>{{"\\evil.bin", data}} << "cannot extracting file \\evil.bin";
    // The name is HTML-escaped in the message: <, > and & become entities.
    QTest::newRow("entry name is escaped")
        << QList<Entry>{{"../<b>&.bin", data}} << "cannot extracting file ../&lt;b&gt;&amp;.bin";
}

void FirmwarePackageTest::packageErrors()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, error);
    FirmwarePackage package(folder());
    QCOMPARE(run(entries, &package), error);
    // After any error the image path stays empty and no file may exist outside the folder.
    QCOMPARE(package.imagePath(), QString());
    QCOMPARE(filesOutsideFolder(), QStringList());
}

void FirmwarePackageTest::nonZipFile()
{
    QFile file(packagePath(QStringLiteral("notes.final.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Device Firmware]\nIMAGE=firmware.bin\n");
    file.close();
    FirmwarePackage package(folder());
    // The message names the base name, notes, not the file name, and a missing file gives the same
    // message as a non-zip one.
    QCOMPARE(package.extract(QFileInfo(file.fileName())),
             QStringLiteral("cannot open firmware package : notes"));
    QCOMPARE(package.extract(QFileInfo(packagePath(QStringLiteral("absent.zip")))),
             QStringLiteral("cannot open firmware package : absent"));
}

void FirmwarePackageTest::emptyArchive()
{
    QFile file(packagePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ZipMaker::emptyArchive());
    file.close();
    FirmwarePackage package(folder());
    // An archive with no entries fails at extraction, before any description is looked for.
    QCOMPARE(package.extract(QFileInfo(file.fileName())), QStringLiteral("package invalid - empty"));
}

void FirmwarePackageTest::directoriesOnly()
{
    FirmwarePackage package(folder());
    QVERIFY(ZipMaker::write(packagePath(), {{"docs/", {}}, {"images/", {}}}));
    // Directory entries extract without error but create nothing, so the missing description is
    // only found by validate.
    QCOMPARE(package.extract(QFileInfo(packagePath())), QString());
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/docs")));
    QCOMPARE(package.validate(), QStringLiteral("invalid configuration file - not found"));
}

void FirmwarePackageTest::firstErrorStopsExtraction()
{
    FirmwarePackage package(folder());
    QVERIFY(ZipMaker::write(packagePath(), {{"first.bin", "1"}, {"../evil.bin", "2"}, {"last.bin", "3"}}));
    QCOMPARE(package.extract(QFileInfo(packagePath())), QStringLiteral("cannot extracting file ../evil.bin"));
    // Entries before the bad one stay on disk, and later ones are not written.
    QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/first.bin")));
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/last.bin")));
}

void FirmwarePackageTest::oversizeEntryIsRefused()
{
    FirmwarePackage package(folder());
    // One byte over maxEntrySize is refused when the content is read, and nothing of it is
    // written.
    QVERIFY(
        ZipMaker::write(packagePath(), {{"big.bin", QByteArray(FirmwarePackage::maxEntrySize + 1, '\0')}}));
    QCOMPARE(package.extract(QFileInfo(packagePath())),
             QStringLiteral("cannot read content of the file big.bin"));
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/big.bin")));
}

void FirmwarePackageTest::oversizeImageIsRefused()
{
    FirmwarePackage package(folder());
    // The image limit is inclusive: maxImageSize bytes pass, and one more fails at validation.
    QCOMPARE(run(ZipMaker::package(QByteArray(UpdateReport::maxImageSize + 1, '\x5A')), &package),
             QStringLiteral("invalid firmware file - image too large"));
    FirmwarePackage atLimit(folder());
    QCOMPARE(run(ZipMaker::package(QByteArray(UpdateReport::maxImageSize, '\x5A')), &atLimit), QString());
}

void FirmwarePackageTest::leftoversOfAnEarlierPackageAreIgnored()
{
    const QByteArray data = image(64);
    FirmwarePackage first(folder());
    QCOMPARE(run(ZipMaker::package(data), &first), QString());

    // Same base name, same folder: the description names an image this package lacks.
    FirmwarePackage second(folder());
    // The firmware.bin left by the first package is still on disk, yet the second package is told
    // the image is not found, so validation goes by what this extraction wrote.
    QCOMPARE(run({{"Updater.ini", ZipMaker::ini("firmware.bin", ZipMaker::sha256Hex(data))}}, &second),
             QStringLiteral("invalid firmware file - not found"));
    // Likewise the leftover Updater.ini does not stand in for a missing description.
    QCOMPARE(run({{"notes.txt", "no description"}}, &second),
             QStringLiteral("invalid configuration file - not found"));
    QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/firmware.bin")));
}

void FirmwarePackageTest::existingFilesAreOverwritten()
{
    QFile old(folder() + QStringLiteral("/firmware.bin"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new image, so comparing the whole file shows that it was
    // replaced, not overwritten in place.
    old.write(QByteArray(4096, 'x'));
    old.close();

    const QByteArray data = image(10);
    FirmwarePackage package(folder());
    QCOMPARE(run(ZipMaker::package(data), &package), QString());
    QFile extracted(package.imagePath());
    QVERIFY(extracted.open(QIODevice::ReadOnly));
    QCOMPARE(extracted.readAll(), data);
}

int main(int argc, char **argv)
{
    return execWithPrivateDataHome<FirmwarePackageTest>(argc, argv);
}

#include "tst_firmwarepackage.moc"
