#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
