#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;

// Read-only view of a zip archive over libzip; the archive closes with the object.
class ZipArchive
{
public:
    enum class ReadResult
    {
        Ok,
        TooLarge,
        Failed
    };

    static constexpr qint64 readChunkSize = 0x80000;

    ZipArchive() = default;
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Opens without a password and without a consistency check.
    bool open(const QString &path);
    bool isOpen() const { return m_archive != nullptr; }
    void close();

    qint64 entryCount() const;
    QString entryName(qint64 index) const;

    // Reads the whole entry in chunks of readChunkSize; refuses entries above maxSize, whether the
    // archive declares that size or the data turns out longer.
    ReadResult readEntry(qint64 index, qint64 maxSize, QByteArray *content) const;

private:
    struct Closer
    {
        void operator()(zip *archive) const;
    };
    std::unique_ptr<zip, Closer> m_archive;
};
