/*
 * Unpacks a firmware zip into its folder, then checks what it unpacked. extract writes each file
 * entry below the folder's absolute root, refuses any name that would land outside it, and records
 * the cleaned path of every file it writes. validate accepts only recorded files: it reads the
 * description INI, takes the image name it gives, and compares the image's SHA-256 against the
 * stored checksum. Call extract before validate on the same object; imagePath is set only when
 * validate succeeds.
 */
#include "FirmwarePackage.h"

#include "UpdateReport.h"
#include "ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString descriptionFileName = QStringLiteral("Updater.ini");
// QSettings IniFormat keys, given as "section/key".
const QString imageKey = QStringLiteral("Device Firmware/IMAGE");
const QString checksumKey = QStringLiteral("Checksums/IMAGE");

// Names that would leave the folder even before cleaning: rooted, drive-qualified or UNC-like.
bool isRooted(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    // Example: "C:/fw.bin" has a letter and then ':', so it counts as rooted.
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}
} // namespace

QString FirmwarePackage::extractionFolderFor(const QFileInfo &package)
{
    // Packages whose names match up to the first dot, such as "fw.v1.zip" and "fw.v2.zip", share
    // one folder, so the folder can hold another package's files.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
           package.baseName();
}

FirmwarePackage::FirmwarePackage(const QString &folder) : m_folder(QDir::cleanPath(folder))
{}

QString FirmwarePackage::extract(const QFileInfo &package)
{
    // Cleared first, so a failed extract leaves no earlier package's files counted.
    m_extracted.clear();
    m_imagePath.clear();

    QDir().mkpath(m_folder);
    // Made absolute so the prefix check below compares paths of the same form.
    const QString root = QDir(m_folder).absolutePath();

    ZipArchive archive;
    if (!archive.open(package.absoluteFilePath()))
        return tr("cannot open firmware package : %1").arg(package.baseName().toHtmlEscaped());

    const qint64 count = archive.entryCount();
    if (count <= 0)
        return tr("package invalid - empty");

    for (qint64 i = 0; i < count; ++i) {
        const QString name = archive.entryName(i);
        if (name.endsWith(QLatin1Char('/')))
            continue;

        QByteArray content;
        if (archive.readEntry(i, maxEntrySize, &content) != ZipArchive::ReadResult::Ok)
            return tr("cannot read content of the file %1").arg(name.toHtmlEscaped());

        // Example: "../x.bin" cleans to the root's parent and fails the prefix check. The trailing
        // '/' stops a sibling folder such as root+"X" from matching.
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (name.isEmpty() || isRooted(name) || !target.startsWith(root + QLatin1Char('/')))
            return tr("cannot extracting file %1").arg(name.toHtmlEscaped());

        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return tr("cannot extracting file %1").arg(name.toHtmlEscaped());
        const bool written = file.write(content) == content.size() && file.flush();
        file.close();
        // The error is checked after close, since close can still fail to write.
        if (!written || file.error() != QFileDevice::NoError)
            return tr("cannot extracting file %1").arg(name.toHtmlEscaped());
        m_extracted.insert(target);
    }
    return {};
}

bool FirmwarePackage::wasExtracted(const QString &path) const
{
    // A recorded file that has since been deleted no longer counts.
    return m_extracted.contains(QDir::cleanPath(path)) && QFileInfo::exists(path);
}

QString FirmwarePackage::validate()
{
    m_imagePath.clear();
    const QString root = QDir(m_folder).absolutePath();

    const QString description = root + QLatin1Char('/') + descriptionFileName;
    if (!wasExtracted(description))
        return tr("invalid configuration file - not found");
    if (QFileInfo(description).size() == 0)
        return tr("invalid configuration file - empty");

    QSettings settings(description, QSettings::IniFormat);
    const QString imageName = settings.value(imageKey).toString();
    const bool plainName = !imageName.contains(QLatin1Char('/')) && !imageName.contains(QLatin1Char('\\')) &&
                           imageName != QLatin1String(".") && imageName != QLatin1String("..");
    if (imageName.isEmpty() || !plainName)
        return tr("invalid configuration file - wrong file structure");

    const QString imagePath = root + QLatin1Char('/') + imageName;
    if (!wasExtracted(imagePath))
        return tr("invalid firmware file - not found");

    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly))
        return tr(" invalid firmware file - cannot open file");
    // Checked before hashing, so an oversized image is never read.
    if (image.size() > UpdateReport::maxImageSize)
        return tr("invalid firmware file - image too large");

    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool hashed = hash.addData(&image);
    image.close();
    // toHex gives lowercase, so an uppercase checksum in the INI never matches.
    if (!hashed || QString::fromLatin1(hash.result().toHex()) != settings.value(checksumKey).toString())
        return tr("invalid firmware file - integrity checksum failed");

    m_imagePath = imagePath;
    return {};
}
