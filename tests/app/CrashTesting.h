#pragma once

#include "MinidumpFormat.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstring>

// The environment of a process that is to crash into our own handlers: in a sanitizer build the
// sanitizer would otherwise take the fault signals and end the process its own way.
inline QProcessEnvironment crashingProcessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + (options.isEmpty() ? "" : ":") +
                           QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
                                          "handle_abort=0:allow_user_segv_handler=1"));
    return environment;
}

// What lldb, in batch mode, makes of a minidump: by default the stop reason, the backtrace of
// every thread and the module list.
inline QString lldbReport(const QString &dumpPath,
                          const QStringList &commands = {QStringLiteral("bt all"),
                                                         QStringLiteral("image list")})
{
    const QString lldb = QStandardPaths::findExecutable(QStringLiteral("lldb"));
    if (lldb.isEmpty())
        return QString();
    QStringList arguments{QStringLiteral("--no-lldbinit"), QStringLiteral("--batch"),
                          QStringLiteral("--core"), dumpPath};
    for (const QString &command : commands)
        arguments << QStringLiteral("--one-line") << command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lldb, arguments);
    if (!process.waitForFinished(120000))
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// What a dump says of one thread: its registers and the memory range of its stack.
struct DumpedThread
{
    Minidump::ContextAmd64 context{};
    quint64 stackStart = 0;
    quint64 stackEnd = 0;
};

struct Dump
{
    QMap<QString, DumpedThread> threads; // by thread ID
    QList<QPair<quint64, quint64>> modules;
};

template<typename Record> bool readAt(const QByteArray &bytes, quint64 at, Record &record)
{
    if (at + sizeof record > quint64(bytes.size()))
        return false;
    std::memcpy(&record, bytes.constData() + at, sizeof record);
    return true;
}

// The thread and module lists of a dump, read record by record.
inline bool readDump(const QByteArray &bytes, Dump &dump)
{
    using namespace Minidump;
    Header header;
    if (!readAt(bytes, 0, header) || header.signature != kSignature)
        return false;
    for (quint32 i = 0; i < header.numberOfStreams; ++i) {
        Directory entry;
        if (!readAt(bytes, header.streamDirectoryRva + i * sizeof entry, entry))
            return false;
        quint32 count = 0;
        if (!readAt(bytes, entry.location.rva, count))
            return false;
        for (quint32 k = 0; k < count && entry.streamType == kThreadListStream; ++k) {
            Thread thread;
            DumpedThread dumped;
            if (!readAt(bytes, entry.location.rva + 4 + k * sizeof thread, thread) ||
                thread.context.dataSize != sizeof dumped.context ||
                !readAt(bytes, thread.context.rva, dumped.context))
                return false;
            dumped.stackStart = thread.stack.startOfMemoryRange;
            dumped.stackEnd = dumped.stackStart + thread.stack.memory.dataSize;
            dump.threads.insert(QString::number(thread.threadId), dumped);
        }
        for (quint32 k = 0; k < count && entry.streamType == kModuleListStream; ++k) {
            Module module;
            if (!readAt(bytes, entry.location.rva + 4 + k * sizeof module, module))
                return false;
            const quint64 base = module.baseOfImage;
            dump.modules.append({base, base + module.sizeOfImage});
        }
    }
    return true;
}

// Why the thread's registers are not a whole context, or empty: every group of registers present,
// the floating-point state and the code segment of a 64-bit program, the stack pointer in the
// thread's stack, the instruction pointer in a module.
inline QString faultOfContext(const Dump &dump, const DumpedThread &thread)
{
    const Minidump::ContextAmd64 &c = thread.context;
    if (c.contextFlags != Minidump::kContextAmd64All)
        return QStringLiteral("context flags %1").arg(c.contextFlags, 0, 16);
    if (c.mxCsr == 0 || c.cs != 0x33)
        return QStringLiteral("mxcsr %1, cs %2").arg(c.mxCsr, 0, 16).arg(c.cs, 0, 16);
    if (c.rsp < thread.stackStart || c.rsp >= thread.stackEnd)
        return QStringLiteral("rsp %1 outside the stack %2-%3")
            .arg(c.rsp, 0, 16)
            .arg(thread.stackStart, 0, 16)
            .arg(thread.stackEnd, 0, 16);
    for (const auto &module : dump.modules) {
        if (c.rip >= module.first && c.rip < module.second)
            return QString();
    }
    return QStringLiteral("rip %1 in no module").arg(c.rip, 0, 16);
}
