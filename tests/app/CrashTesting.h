#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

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

// What lldb, in batch mode, makes of a minidump: the stop reason, the backtrace of every thread
// and the module list.
inline QString lldbReport(const QString &dumpPath)
{
    const QString lldb = QStandardPaths::findExecutable(QStringLiteral("lldb"));
    if (lldb.isEmpty())
        return QString();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lldb, {QStringLiteral("--no-lldbinit"), QStringLiteral("--batch"), QStringLiteral("--core"),
                         dumpPath, QStringLiteral("--one-line"), QStringLiteral("bt all"),
                         QStringLiteral("--one-line"), QStringLiteral("image list")});
    if (!process.waitForFinished(120000))
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}
