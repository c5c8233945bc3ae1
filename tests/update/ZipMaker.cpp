/*
 * Writes test archives with libzip and builds the parts of a firmware package. The parts are a
 * lower-case hex SHA-256 of the image, the two-section description text, and the entry list with
 * the description first.
 */
#include "ZipMaker.h"

#include <QCryptographicHash>
#include <QFile>

#include <zip.h>

namespace ZipMaker {

bool write(const QString &path, const QList<Entry> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Entry &entry : entries) {
        if (entry.name.endsWith('/')) {
            if (zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
                // Discarding drops the half-built archive instead of writing it to disk.
                zip_discard(archive);
                return false;
            }
            continue;
        }
        // libzip reads the buffer at zip_close, and entries outlives that call.
        zip_source_t *source = zip_source_buffer(archive, entry.content.constData(), entry.content.size(), 0);
        if (!source || zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The source is freed here because the add failed and did not take it.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QByteArray emptyArchive()
{
    // The end record's signature followed by 18 zero bytes: 22 bytes, no entries, no comment.
    QByteArray end("PK\x05\x06", 4);
    end.append(18, '\0');
    return end;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray ini(const QByteArray &imageName, const QByteArray &checksum)
{
    return "[Device Firmware]\nIMAGE=" + imageName + "\n\n[Checksums]\nIMAGE=" + checksum + "\n";
}

QList<Entry> package(const QByteArray &image, const QByteArray &imageName)
{
    return {{"Updater.ini", ini(imageName, sha256Hex(image))}, {imageName, image}};
}

} // namespace ZipMaker
