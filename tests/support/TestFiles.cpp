/*
 * Reads and writes whole files for tests and finds them a character device, reporting failure
 * through an empty or false result.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString scratchDevice(const QString &folder)
{
    struct stat null
    {
    };
    if (::stat("/dev/null", &null) != 0 || !S_ISCHR(null.st_mode))
        return {};
    const QString node = QDir(folder).filePath(QStringLiteral("scratch-device"));
    // st_rdev carries the device number of /dev/null, so the node behaves like it. Without the
    // needed rights mknod fails and the fallback is used.
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, null.st_rdev) == 0)
        return node;
    return QStringLiteral("/dev/null");
}
