/*
 * Replaces a file through a temporary sibling and clears away siblings that earlier saves left.
 * The save first settles the real target with lstat, then a TempFile carries the new bytes until
 * the rename, and its destructor cleans up on each early return before that. Errors travel through
 * errno, so every helper leaves it set for the failed() call that follows it. The cleanup splits
 * paths with the same placeOf() and recognises names by the same infix, so the naming in both must
 * change together.
 */
#include "SafeSave.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemWords(int err)
{
    return qt_error_string(err);
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u"a named pipe"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    return u"not a regular file"_s;
}

struct Place
{
    QByteArray folder; // "." for a bare name
    QByteArray name;
    QByteArray prefix; // what goes before a name in that folder: "" or "folder/"
};

// Splits at the last slash: "a/b/x.ini" gives folder "a/b", name "x.ini", prefix "a/b/". "/x.ini"
// keeps "/" as its folder, since cutting at the slash would leave it empty.
Place placeOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {"."_ba, path, QByteArray()};
    return {slash == 0 ? "/"_ba : path.left(slash), path.mid(slash + 1), path.left(slash + 1)};
}

// realpath() of a link, or an empty result with errno set.
QByteArray resolved(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray out(real);
    std::free(real);
    return out;
}

// The mask can only be read by setting it, so it is put back at once.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The temporary file: closed and removed unless it has been renamed into place.
class TempFile
{
public:
    explicit TempFile(QByteArray pathTemplate) : m_path(std::move(pathTemplate))
    {
        // mkostemp() writes the chosen letters over the X's in m_path itself, so path() names the
        // real file from here on.
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_made = m_fd >= 0;
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_made && !m_renamed)
            ::unlink(m_path.constData());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    bool close()
    {
        const int fd = m_fd;
        // Cleared before the close, so that the destructor does not close the same number again
        // even when this close reports an error.
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void markRenamed() { m_renamed = true; }

private:
    QByteArray m_path;
    int m_fd = -1;
    // Kept apart from m_fd, because a file that is closed but not yet renamed must still be
    // unlinked.
    bool m_made = false;
    bool m_renamed = false;
};

// Goes on after a short write: if 4 of 10 bytes are taken, the next call offers the remaining 6.
// Empty input succeeds without a write.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A write of nothing sets no errno, so one is supplied for the caller's message;
            // otherwise the loop could spin forever.
            errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

SafeSaveOutcome failed(int err)
{
    return {false, systemWords(err)};
}

SafeSaveOutcome failed(const QString &why)
{
    return {false, why};
}

} // namespace

SafeSaveOutcome saveFileSafely(const QString &path, const QByteArray &bytes)
{
    return saveFileSafely(QFile::encodeName(path), bytes);
}

SafeSaveOutcome saveFileSafely(const QByteArray &given, const QByteArray &bytes)
{
    QByteArray target = given;
    struct stat st
    {
    };
    bool exists = false;
    // lstat, not stat, so that a link is seen as a link. ENOENT is the one error that lets the
    // save go on, as a new file.
    if (::lstat(given.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            target = resolved(given);
            if (target.isEmpty())
                return failed(
                    u"it is a link that leads to no file (%1); nothing was changed"_s.arg(systemWords(errno)));
            // Refills st from the target, because the permissions and owner copied below must be
            // the file's, not the link's.
            if (::lstat(target.constData(), &st) != 0)
                return failed(errno);
            if (!S_ISREG(st.st_mode)) {
                return failed(u"it is a link to \"%1\", which is %2, not a regular file; nothing was changed"_s.arg(
                    QFile::decodeName(target), kindOf(st.st_mode)));
            }
        } else if (!S_ISREG(st.st_mode)) {
            return failed(u"it is %1, not a regular file; nothing was changed"_s.arg(kindOf(st.st_mode)));
        }
        exists = true;
    } else if (errno != ENOENT) {
        return failed(errno);
    }

    const Place place = placeOf(target);
    // The prefix puts the temporary file in the target's own folder, since rename() cannot cross
    // file systems.
    TempFile temp(place.prefix + '.' + place.name + SaveTempInfix + "XXXXXX");
    if (!temp.isOpen())
        return failed(errno);
    // The new file keeps the old one's permissions (and, for root saving someone else's file, its owner).
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(temp.fd(), mode) != 0) {
        // A file system without permissions (vfat) still takes the contents.
    }
    if (exists && ::geteuid() == 0 && (st.st_uid != ::getuid() || st.st_gid != ::getgid())) {
        if (::fchown(temp.fd(), st.st_uid, st.st_gid) != 0) {
            // Owned by root then; the contents are what matters.
        }
    }
    // Synced before the rename, so that the name never points at contents that have not reached
    // the disk.
    if (!writeAll(temp.fd(), bytes) || ::fsync(temp.fd()) != 0)
        return failed(errno);
    // Some file systems report a failed write only at close, so this too must succeed before the
    // old file is replaced.
    if (!temp.close())
        return failed(errno);
    if (::rename(temp.path().constData(), target.constData()) != 0)
        return failed(errno);
    temp.markRenamed();

    // Without this a power cut soon after could bring the old file back.
    const int dir = ::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return failed(u"the new file is in place, but its folder could not be synced (%1)"_s.arg(systemWords(errno)));
    // EINVAL and EOPNOTSUPP come from file systems that cannot sync a folder; the save counts as
    // done there.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == EOPNOTSUPP;
    // Taken before the close, which may overwrite errno.
    const int err = errno;
    ::close(dir);
    if (!synced)
        return failed(u"the new file is in place, but its folder could not be synced (%1)"_s.arg(systemWords(err)));
    return {true, QString()};
}

bool isSaveTempName(const QByteArray &entry, const QByteArray &name)
{
    // For the name "a.ini" the head is ".a.ini.nirp-save-", 17 bytes, so only entries of exactly
    // 23 bytes can match.
    const QByteArray head = '.' + name + SaveTempInfix;
    if (name.isEmpty() || entry.size() != head.size() + 6 || !entry.startsWith(head))
        return false;
    for (qsizetype i = head.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int removeSaveLeftovers(const QString &path, const QDateTime &startedAt)
{
    const QByteArray given = QFile::encodeName(path);
    QList<Place> places{placeOf(given)};
    struct stat st
    {
    };
    // For a link the target's folder is searched as well, since saves through the link put their
    // temporary files there.
    if (::lstat(given.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const QByteArray target = resolved(given);
        if (!target.isEmpty())
            places.append(placeOf(target));
    }

    // A second of margin: a file stamped by the kernel's coarse clock just after this start can carry a time a
    // few milliseconds before it, and another run's save under way must not lose its file.
    const qint64 before = startedAt.toMSecsSinceEpoch() - 1000;
    int removed = 0;
    for (const Place &place : places) {
        const int dirFd = ::open(place.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            continue;
        DIR *dir = ::fdopendir(dirFd);
        // On success the DIR owns dirFd and closedir() closes it; only on this failure must it be
        // closed here.
        if (!dir) {
            ::close(dirFd);
            continue;
        }
        // Names are gathered first and removed after the loop, so that the folder does not change
        // while readdir() walks it.
        QList<QByteArray> doomed;
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray entry(e->d_name);
            if (!isSaveTempName(entry, place.name))
                continue;
            struct stat es
            {
            };
            if (::fstatat(dirFd, e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(es.st_mode))
                continue;
            // Whole milliseconds, to match `before`: 5 s and 250000000 ns give 5250.
            const qint64 written = qint64(es.st_mtim.tv_sec) * 1000 + es.st_mtim.tv_nsec / 1000000;
            if (written < before)
                doomed.append(entry);
        }
        for (const QByteArray &entry : doomed) {
            // A file that has vanished meanwhile or cannot be removed is just not counted.
            if (::unlinkat(dirFd, entry.constData(), 0) == 0)
                ++removed;
        }
        ::closedir(dir);
    }
    return removed;
}
