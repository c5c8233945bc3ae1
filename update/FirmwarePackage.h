#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QString>

// A firmware package: a zip archive holding "Updater.ini" and the image it names, both at its root.
// It is unpacked into a folder of its own and checked there before anything reaches a device.
class FirmwarePackage
{
    Q_DECLARE_TR_FUNCTIONS(FirmwarePackage)

public:
    static constexpr qint64 maxEntrySize = qint64(64) * 1024 * 1024;

    // The folder a package unpacks into: the application-data folder, then the package's file name
    // up to its first dot.
    static QString extractionFolderFor(const QFileInfo &package);

    explicit FirmwarePackage(const QString &folder);

    QString folder() const { return m_folder; }

    // Each returns an empty text on success, else the error to show.
    QString extract(const QFileInfo &package);
    // Only files written by the last extract count: leftovers of an earlier package in the same
    // folder are never taken for this one's. An image over UpdateReport::maxImageSize is refused.
    QString validate();

    // Valid after a successful validate.
    QString imagePath() const { return m_imagePath; }

private:
    bool wasExtracted(const QString &path) const;

    QString m_folder;
    QSet<QString> m_extracted;
    QString m_imagePath;
};
