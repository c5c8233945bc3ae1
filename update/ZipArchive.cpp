/*
 * Wraps libzip for reading only: open replaces any archive already held, the queries answer empty
 * or zero while nothing is open, and readEntry gathers one entry into memory under a size limit.
 * The archive and each opened entry are released by their deleters on every return path.
 */
#include "ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace {
struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
} // namespace

void ZipArchive::Closer::operator()(zip *archive) const
{
    // Nothing was changed, so there is nothing to write back.
    zip_discard(archive);
}

bool ZipArchive::open(const QString &path)
{
    // Closing first leaves the object closed when the new archive fails to open; libzip's error
    // code is dropped.
    close();
    int error = 0;
    m_archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    return isOpen();
}

void ZipArchive::close()
{
    m_archive.reset();
}

qint64 ZipArchive::entryCount() const
{
    if (!m_archive)
        return 0;
    return zip_get_num_entries(m_archive.get(), 0);
}

QString ZipArchive::entryName(qint64 index) const
{
    if (!m_archive)
        return {};
    const char *name = zip_get_name(m_archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

ZipArchive::ReadResult ZipArchive::readEntry(qint64 index, qint64 maxSize, QByteArray *content) const
{
    // Cleared first, so every result but Ok leaves content empty.
    content->clear();
    if (!m_archive)
        return ReadResult::Failed;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0)
        return ReadResult::Failed;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxSize))
        return ReadResult::TooLarge;

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
    if (!file)
        return ReadResult::Failed;

    QByteArray chunk(readChunkSize, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        // Checked per chunk because the declared size may be missing: with maxSize at 1 MiB, two
        // full 512 KiB chunks reach it exactly, and any further byte gives TooLarge.
        if (content->size() + n > maxSize) {
            content->clear();
            return ReadResult::TooLarge;
        }
        content->append(chunk.constData(), qsizetype(n));
    }
    // Data whose length differs from the declared size counts as a failed read.
    if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(content->size()) != stat.size) {
        content->clear();
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}
