#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds real zip archives for the tests with libzip.
namespace ZipMaker {

struct Entry
{
    QByteArray name;
    QByteArray content;
};

// A name ending in "/" becomes a directory entry. Returns false when libzip refuses the archive.
bool write(const QString &path, const QList<Entry> &entries);

// An archive of only its end record: libzip itself never writes one without entries.
QByteArray emptyArchive();

QByteArray sha256Hex(const QByteArray &data);
QByteArray ini(const QByteArray &imageName, const QByteArray &checksum);

// The entries of a valid package holding image under imageName.
QList<Entry> package(const QByteArray &image, const QByteArray &imageName = "firmware.bin");

} // namespace ZipMaker
