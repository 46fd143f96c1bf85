/*
 * Switches the clock's start at login on and off by writing or deleting a desktop entry in the
 * user's autostart folder, and reads that entry back to tell which it is. The command line option
 * goes through setAutostartHere(), which finds the running program and its working folder, to
 * setAutostart(), which builds the text and saves it. Paths stay raw bytes throughout, since a
 * file name need not be UTF-8. Failures come back as text, empty meaning success; system errors
 * are read from errno, so no other call may come between the failure and systemWords().
 */
#include "Autostart.h"

#include "SafeSave.h"

#include <QList>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is turned into a QString, so hasError() means
    // something only after this line. Being stateless, the decoder also counts a sequence cut off
    // at the end as an error.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool hasControl(const QByteArray &bytes)
{
    // A line break in a path would end its line in the entry and begin another key. Without the
    // cast, UTF-8 bytes from 0x80 up would be negative where char is signed and pass for controls.
    for (char c : bytes)
        if (uchar(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A path as one argument of Exec: quoted, with the characters the quotes keep escaped, and then every
// backslash doubled and every percent sign doubled, as a desktop entry's string values and field codes want.
QByteArray execArgument(const QByteArray &path)
{
    // The order matters: the second pass also doubles the backslashes the first one added. A
    // dollar sign thus ends up behind two backslashes, and a backslash in the path becomes four.
    QByteArray quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    QByteArray out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

// A string value: backslashes doubled, and a leading blank kept by its escape.
QByteArray stringValue(const QByteArray &text)
{
    QByteArray out = text;
    // Before the blank's escape is added, whose own backslash must stay single.
    out.replace('\\', "\\\\");
    if (out.startsWith(' '))
        out = "\\s" + out.mid(1);
    return out;
}

bool makeFolders(const QByteArray &folder)
{
    struct stat st
    {
    };
    if (::stat(folder.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0 && !makeFolders(folder.left(slash)))
        return false;
    // EEXIST is no failure: another process may have made the folder since stat() looked.
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

QString systemWords(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

QByteArray autostartPath(const QByteArray &xdgConfigHome, const QByteArray &home)
{
    QByteArray config = xdgConfigHome;
    // A relative XDG_CONFIG_HOME counts as unset, and .config in the home folder is used.
    if (!config.startsWith('/')) {
        if (home.isEmpty())
            return {};
        config = home + "/.config";
    }
    while (config.size() > 1 && config.endsWith('/'))
        config.chop(1);
    return config + "/autostart/" + AutostartFileName;
}

QByteArray autostartPath()
{
    return autostartPath(qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME"));
}

QByteArray autostartEntry(const QByteArray &program, const QByteArray &folder, bool hidden, QString &why)
{
    for (const QByteArray &path : {program, folder}) {
        if (!isUtf8(path) || hasControl(path)) {
            why = u"the path \"%1\" cannot be written in a desktop entry"_s.arg(QString::fromUtf8(path));
            return {};
        }
    }
    QByteArray exec = execArgument(program);
    if (hidden)
        exec += QByteArray(" ") + StartHiddenArgument;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Nirp\n"
           "Comment=Talking desk clock\n"
           "Exec=" +
           exec +
           "\n"
           "Path=" +
           stringValue(folder) +
           "\n"
           "Icon=nirp\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostartOn(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray text;
    char buffer[4096];
    ssize_t n = 0;
    // An interrupted read gives -1, which appends nothing and tries again. Reading stops once 64
    // KiB are in, sixteen full buffers, so the file's size sets no limit on the time or memory
    // spent.
    while (text.size() < 64 * 1024 && ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        text.append(buffer, qMax<ssize_t>(n, 0));
    ::close(fd);
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray key = line.trimmed();
        // An entry can be switched off by a key while its file stays, so the file's existence
        // alone does not mean on.
        if (key == "Hidden=true" || key == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

QString setAutostart(bool on, const QByteArray &path, const QByteArray &program, const QByteArray &folder, bool hidden)
{
    if (path.isEmpty())
        return u"neither XDG_CONFIG_HOME nor HOME is set"_s;
    if (!on) {
        // An entry that is already gone counts as switched off.
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            return {};
        return systemWords(errno);
    }
    QString why;
    // Built before any folder is made, so that a path that cannot be written leaves nothing behind
    // on disk.
    const QByteArray entry = autostartEntry(program, folder, hidden, why);
    if (entry.isEmpty())
        return why;
    if (!makeFolders(path.left(path.lastIndexOf('/'))))
        return systemWords(errno);
    const SafeSaveOutcome saved = saveFileSafely(path, entry);
    return saved.ok ? QString() : saved.why;
}

QString setAutostartHere(bool on, bool hidden)
{
    char self[4096];
    // readlink() adds no terminating zero, so the length n goes along with the buffer below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return u"the clock program cannot be found (%1)"_s.arg(systemWords(errno));
    char *here = ::getcwd(nullptr, 0);
    if (here == nullptr)
        return u"the working folder cannot be found (%1)"_s.arg(systemWords(errno));
    const QByteArray folder(here);
    std::free(here);
    return setAutostart(on, autostartPath(), QByteArray(self, n), folder, hidden);
}

bool startsHidden(int argc, char **argv)
{
    return argc == 2 && std::strcmp(argv[1], StartHiddenArgument) == 0;
}

int autostartOption(int argc, char **argv)
{
    // -1 tells the caller that the option was not given; 0, 1 and 2 are results of handling it:
    // done, failed, wrong usage.
    if (argc < 2 || std::strcmp(argv[1], "--autostart") != 0)
        return -1;
    const bool on = argc == 3 && std::strcmp(argv[2], "on") == 0;
    if (argc != 3 || (!on && std::strcmp(argv[2], "off") != 0)) {
        std::fputs("usage: nirp --autostart on|off\n", stderr);
        return 2;
    }
    const QString why = setAutostartHere(on);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "nirp: cannot %s starting at login (%s): %s\n", on ? "switch on" : "switch off",
                     autostartPath().constData(), why.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
