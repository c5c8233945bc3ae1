// Feeds arbitrary bytes to the package reader as a package file: the zip container, the entry names
// and contents, and the description file all come from the input.
#include "FirmwarePackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    static quint64 run = 0;

    const QString packagePath = root.filePath(QStringLiteral("package.zip"));
    QFile file(packagePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    // A fresh folder per input, so the description file is never one cached from an earlier input.
    const QString folder = root.filePath(QStringLiteral("data/%1").arg(++run));
    FirmwarePackage package(folder);
    if (package.extract(QFileInfo(packagePath)).isEmpty() && package.validate().isEmpty() &&
        !package.imagePath().startsWith(folder + QLatin1Char('/')))
        __builtin_trap();

    // Nothing may be written beside the folder.
    const QStringList beside =
        QDir(root.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
    if (!beside.isEmpty() || QDir(root.path()).entryList(QDir::Files | QDir::Hidden).size() != 1)
        __builtin_trap();
    QDir(folder).removeRecursively();
    return 0;
}
