/*
 * Reads and writes whole files, provides a device node to save through, and starts a program with
 * a variable that need not be valid text. Failures come back as an empty or false result, except
 * for the process start, which the caller checks on the QProcess.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

QByteArray readFile(const QString &path)
{
    QFile f(path);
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
    // Reuses the device number of /dev/null. mknod also fails if the name already exists, and then
    // /dev/null is returned.
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, null.st_rdev) == 0)
        return node;
    return QStringLiteral("/dev/null");
}

void startWithRawVariable(QProcess &process, const QString &program, const QStringList &args,
                          const QProcessEnvironment &env, const char *name, const QByteArray &value)
{
    // The value travels as printf %b escapes, plain ASCII, and the shell turns it back into its bytes.
    QString escaped;
    // Three octal digits for each byte keep a following digit from being read as part of the
    // escape: 0xE9 becomes \0351.
    for (const char c : value)
        escaped += u"\\0%1"_s.arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    QProcessEnvironment withValue = env;
    withValue.insert(u"NIRP_TEST_RAW_VALUE"_s, escaped);
    process.setProcessEnvironment(withValue);
    // Command substitution drops trailing newlines, so an "x" is printed last and then cut off
    // again. The program arrives as $0, and exec puts it in the shell's place under the same
    // process ID.
    const QString script = u"%1=$(printf '%b' \"$NIRP_TEST_RAW_VALUE\"; printf x); %1=${%1%x}; "
                           u"unset NIRP_TEST_RAW_VALUE; export %1; exec \"$0\" \"$@\""_s.arg(QLatin1String(name));
    process.start(u"/bin/sh"_s, QStringList{u"-c"_s, script, program} + args);
}
