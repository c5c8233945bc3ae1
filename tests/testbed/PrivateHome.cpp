/*
 * Writes a one-user passwd and group file into a temporary folder, naming this process's effective
 * uid and gid with a home inside that folder, and points nss_wrapper and HOME at them. Then it
 * asks the user database about the euid. The home counts as valid only if the answer is that
 * folder's home, so a run where nss_wrapper is not loaded stays invalid.
 */
#include "PrivateHome.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

PrivateHome::PrivateHome()
{
    const QString home = m_folder.filePath(QStringLiteral("home"));
    QFile users(m_folder.filePath(QStringLiteral("passwd")));
    QFile groups(m_folder.filePath(QStringLiteral("group")));
    // Each early return leaves m_valid false and the environment untouched.
    if (!m_folder.isValid() || !QDir().mkpath(home) || !users.open(QIODevice::WriteOnly) ||
        !groups.open(QIODevice::WriteOnly))
        return;
    users.write(
        QStringLiteral("tester:x:%1:%2::%3:/bin/sh\n").arg(geteuid()).arg(getegid()).arg(home).toUtf8());
    groups.write(QStringLiteral("tester:x:%1:\n").arg(getegid()).toUtf8());
    if (!users.flush() || !groups.flush())
        return;
    qputenv("NSS_WRAPPER_PASSWD", QFile::encodeName(users.fileName()));
    qputenv("NSS_WRAPPER_GROUP", QFile::encodeName(groups.fileName()));
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_CACHE_HOME");
    const passwd *entry = getpwuid(geteuid());
    m_valid = entry && entry->pw_dir && QFile::decodeName(entry->pw_dir) == home;
}
