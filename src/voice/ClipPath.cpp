#include "ClipPath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace {

// A folder as stat() saw it (through links) just before it was listed.
struct FolderStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    struct timespec ctime = {};
    friend bool operator==(const FolderStamp &a, const FolderStamp &b)
    {
        return a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
               a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
               a.ctime.tv_nsec == b.ctime.tv_nsec;
    }
};

// One folder's entry names as the directory gives them, each ended by a NUL, in one block, and an index of them by
// the hash of their case-folded form. Only names are read (no file's type or size), so listing a big folder costs one
// pass over its directory; a lookup reads the few names of its hash, and the type is asked only of those that match.
// Never changed once made, so threads share it freely.
struct FolderNames
{
    FolderStamp stamp;
    QByteArray block;
    // The names by hash, in as many slots as there are names, rounded up to a power of two: the names of slot
    // h & mask start at block offsets[slotStart[h & mask]], up to the next slot's start.
    quint32 mask = 0;
    std::vector<quint32> slotStart;
    std::vector<quint32> offsets;

    // Calls `f` with each name whose hash is `hash`, and some others.
    template <typename F> void forNamesOf(quint32 hash, F f) const
    {
        const quint32 slot = hash & mask;
        for (quint32 i = slotStart[slot]; i < slotStart[slot + 1]; ++i)
            f(QByteArrayView(block.constData() + offsets[i]));
    }
};

// How long a folder must have been left alone (its modification and change times that far behind the clock) for
// its listing to be kept and trusted while its times stay the same. A change just after a listing may get the very
// same times: file times come from a coarse clock (a few milliseconds) and some file systems keep whole seconds, or
// even two (FAT). A change to a folder that was left alone longer than that always gets new times.
constexpr qint64 QuietNs = qint64(ClipFolderQuietMs) * 1'000'000;
struct Kept
{
    std::shared_ptr<const FolderNames> names;
    quint64 lastUse = 0;
};

// A listing under way, which the lookups that need the same folder as it was wait for, rather than list it too.
struct Pending
{
    FolderStamp stamp;
    std::shared_ptr<const FolderNames> names; // null when the listing was stopped
    bool done = false;
};

QMutex cacheMutex;
QWaitCondition listingDone; // with cacheMutex: a pending listing is done
int scopeDepth = 0;         // guarded by cacheMutex
// Guarded by cacheMutex; the listings of the open scope, by folder.
std::unique_ptr<QHash<QString, std::shared_ptr<const FolderNames>>> scopeListings;
// Guarded by cacheMutex; the listings of folders that had been left alone, by folder, until the folder's times
// change. The window thread and the clip device's worker look clips up at the same time.
QHash<QString, Kept> keptListings;
quint64 useCount = 0; // guarded by cacheMutex
// Guarded by cacheMutex; the listings under way of folders left alone, by folder.
QHash<QString, std::shared_ptr<Pending>> pendingListings;
std::function<void(const QString &)> listingProbe; // guarded by cacheMutex
std::atomic<int> listingCount{0};
std::atomic<int> awaitedCount{0};

// Simple case folding, one value for each UTF-16 unit, as QString::compare(Qt::CaseInsensitive) folds: a low
// surrogate after a high one stands for their character. Two names compare equal letter case aside exactly when
// these values are the same; their hash (FNV-1a) picks the names to compare.
class FoldedHash
{
public:
    void add(char32_t folded) { m_hash = (m_hash ^ quint32(folded)) * 16777619u; }
    quint32 value() const { return m_hash; }

private:
    quint32 m_hash = 2166136261u;
};

quint32 foldedHash(QStringView s)
{
    FoldedHash h;
    char16_t last = 0;
    for (const QChar c : s) {
        char32_t ucs4 = c.unicode();
        if (QChar::isLowSurrogate(ucs4) && QChar::isHighSurrogate(last))
            ucs4 = QChar::surrogateToUcs4(last, char16_t(ucs4));
        last = c.unicode();
        h.add(QChar::toCaseFolded(ucs4));
    }
    return h.value();
}

bool isAscii(QByteArrayView s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return uchar(c) < 0x80; });
}

// The same for a file name as the directory gives it; ASCII names, nearly all of them, need no decoding.
quint32 foldedHash(QByteArrayView name)
{
    if (!isAscii(name))
        return foldedHash(QFile::decodeName(name.toByteArray()));
    FoldedHash h;
    for (const char c : name)
        h.add(char32_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return h.value();
}

// The folder's stamp, and whether it has been left alone for QuietNs (else in how many ns it will have been, if it
// stays alone); false when there is no such folder.
bool stampOf(const QString &folder, FolderStamp &stamp, bool &quiet, qint64 *quietInNs = nullptr)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    stamp = FolderStamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    const auto ns = [](const struct timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    const qint64 quietAt = std::max(ns(st.st_mtim), ns(st.st_ctim)) + QuietNs;
    quiet = quietAt < ns(now);
    if (quietInNs)
        *quietInNs = quiet ? 0 : quietAt - ns(now) + 1;
    return true;
}

// Null when `stop` was set before the listing was done.
std::shared_ptr<const FolderNames> listFolder(const QString &folder, const FolderStamp &stamp,
                                              const std::atomic<bool> *stop)
{
    ++listingCount;
    std::function<void(const QString &)> probe;
    {
        QMutexLocker lock(&cacheMutex);
        probe = listingProbe;
    }
    auto names = std::make_shared<FolderNames>();
    names->stamp = stamp;
    names->slotStart.assign(2, 0);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    std::vector<quint32> hashes, offsets;
    while (const dirent *e = ::readdir(dir)) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            ::closedir(dir);
            return nullptr;
        }
        if (probe) {
            probe(folder);
            probe = nullptr;
        }
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        const QByteArrayView name(e->d_name);
        hashes.push_back(foldedHash(name));
        offsets.push_back(quint32(names->block.size()));
        names->block.append(name.data(), name.size() + 1);
    }
    ::closedir(dir);
    names->block.squeeze();
    // Placed slot by slot in one counting pass: sorting 200,000 names took longer than reading them.
    const size_t slotCount = std::bit_ceil(std::max<size_t>(hashes.size(), 1));
    names->mask = quint32(slotCount - 1);
    names->slotStart.assign(slotCount + 1, 0);
    for (const quint32 h : hashes)
        ++names->slotStart[(h & names->mask) + 1];
    std::partial_sum(names->slotStart.begin(), names->slotStart.end(), names->slotStart.begin());
    names->offsets.resize(offsets.size());
    std::vector<quint32> next(names->slotStart.begin(), names->slotStart.end() - 1);
    for (size_t i = 0; i < hashes.size(); ++i)
        names->offsets[next[hashes[i] & names->mask]++] = offsets[i];
    return names;
}

// The folder's listing: the open scope's, else the one kept while the folder's times are the same, else the one
// another thread is making of the folder as it is, else a new one; null only when `stop` ended the listing.
// `quietInNs` gets in how long the folder will have been left alone long enough for its listing to be kept.
std::shared_ptr<const FolderNames> folderNames(const QString &folder, const std::atomic<bool> *stop = nullptr,
                                               qint64 *quietInNs = nullptr)
{
    {
        QMutexLocker lock(&cacheMutex);
        if (scopeListings) {
            if (const auto found = scopeListings->constFind(folder); found != scopeListings->constEnd())
                return found.value();
        }
    }
    FolderStamp stamp;
    bool quiet = false;
    const bool exists = stampOf(folder, stamp, quiet, quietInNs);
    std::shared_ptr<const FolderNames> names;
    std::shared_ptr<Pending> mine;
    {
        QMutexLocker lock(&cacheMutex);
        while (exists && !names) {
            if (const auto found = keptListings.find(folder);
                found != keptListings.end() && found->names->stamp == stamp) {
                found->lastUse = ++useCount;
                names = found->names;
                break;
            }
            // Only a folder left alone is awaited: one changed just now may have changed again after that listing
            // began, with the same times.
            const std::shared_ptr<Pending> pending = pendingListings.value(folder);
            if (!quiet || !pending || !(pending->stamp == stamp))
                break;
            ++awaitedCount;
            while (!pending->done)
                listingDone.wait(&cacheMutex);
            names = pending->names; // null when it was stopped: then look again
        }
        if (!names && exists && quiet && !pendingListings.contains(folder)) {
            mine = std::make_shared<Pending>();
            mine->stamp = stamp;
            pendingListings.insert(folder, mine);
        }
    }
    // Listed without the lock held: a big folder takes a while. Another thread may list it meanwhile (a folder
    // just changed, or changed again since); within a scope, the first listing stored is the one kept.
    if (!names) {
        names = listFolder(folder, stamp, stop);
        QMutexLocker lock(&cacheMutex);
        if (mine) {
            mine->names = names;
            mine->done = true;
            pendingListings.remove(folder);
            listingDone.wakeAll();
        }
        if (!names)
            return nullptr;
        if (exists && quiet) {
            if (keptListings.size() >= ClipFoldersKept && !keptListings.contains(folder)) {
                const auto oldest =
                    std::min_element(keptListings.begin(), keptListings.end(),
                                     [](const Kept &a, const Kept &b) { return a.lastUse < b.lastUse; });
                keptListings.erase(oldest);
            }
            keptListings.insert(folder, Kept{names, ++useCount});
        } else {
            keptListings.remove(folder);
        }
    }
    QMutexLocker lock(&cacheMutex);
    if (scopeListings) {
        if (const auto found = scopeListings->constFind(folder); found != scopeListings->constEnd())
            return found.value();
        scopeListings->insert(folder, names);
    }
    return names;
}

// Whether the file name `name` equals `part` letter case aside, as QString::compare(Qt::CaseInsensitive) says.
// ASCII names, nearly all of them, are compared as bytes.
bool sameLetterCaseAside(QByteArrayView name, QByteArrayView part8, bool partAscii, const QString &part)
{
    const bool nameAscii = isAscii(name);
    if (nameAscii && partAscii)
        return name.size() == part8.size() && qstrnicmp(name.data(), part8.data(), size_t(name.size())) == 0;
    // Simple case folding keeps the number of characters; UTF-8 gives each one to four bytes.
    if (nameAscii != partAscii && (name.size() * 4 < part8.size() || part8.size() * 4 < name.size()))
        return false;
    return QFile::decodeName(name.toByteArray()).compare(part, Qt::CaseInsensitive) == 0;
}

// The entry of `folder` that matches `part` letter case aside and is a folder (wantFolder) or anything else that
// exists; the first such in name order.
QString matchIn(const QString &folder, const QString &part, bool wantFolder, const std::atomic<bool> *stop,
                qint64 *quietInNs)
{
    const auto names = folderNames(folder, stop, quietInNs);
    if (!names)
        return QString();
    const QByteArray part8 = QFile::encodeName(part);
    const bool partAscii = isAscii(part8);
    QStringList candidates;
    names->forNamesOf(foldedHash(QStringView(part)), [&](QByteArrayView name) {
        if (sameLetterCaseAside(name, part8, partAscii, part))
            candidates.append(QFile::decodeName(name.toByteArray()));
    });
    std::sort(candidates.begin(), candidates.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(folder + QLatin1Char('/') + c);
        if (info.exists() && info.isDir() == wantFolder)
            return c;
    }
    return QString();
}

// `host` with each of its components matched letter case aside against its folder's entries: every one a folder
// (allFolders), or all but the last, which is anything else that exists. Empty when one has no match.
// `listed` gets the folders listed for it.
QString matchPath(const QString &host, bool allFolders, const std::atomic<bool> *stop, qint64 *quietInNs,
                  QStringList *listed)
{
    const bool absolute = host.startsWith(QLatin1Char('/'));
    const QStringList parts = host.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QString match;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            match = part;
        } else {
            const QString folder = current.isEmpty() ? QStringLiteral(".") : current;
            qint64 folderQuietInNs = 0;
            match = matchIn(folder, part, allFolders || i + 1 < parts.size(), stop, &folderQuietInNs);
            if (quietInNs)
                *quietInNs = std::max(*quietInNs, folderQuietInNs);
            if (listed && !listed->contains(folder))
                listed->append(folder);
        }
        if (match.isEmpty())
            return QString();
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += match;
    }
    return current;
}

} // namespace

QString hostPathOf(const QString &clipPath)
{
    QString host = clipPath;
    host.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return host;
}

QString resolveClipFile(const QString &clipPath)
{
    const QString host = hostPathOf(clipPath);
    if (host.isEmpty() || QFileInfo::exists(host))
        return host;
    const QString found = matchPath(host, false, nullptr, nullptr, nullptr);
    return found.isEmpty() ? host : found;
}

ClipFolderListing listClipFolderAhead(const QString &clipFolder, const std::atomic<bool> *stop)
{
    ClipFolderListing listing;
    const QString host = hostPathOf(clipFolder);
    if (host.isEmpty())
        return listing;
    qint64 quietInNs = 0;
    const QString folder = matchPath(host, true, stop, &quietInNs, &listing.folders);
    if (!folder.isEmpty()) {
        qint64 folderQuietInNs = 0;
        if (folderNames(folder, stop, &folderQuietInNs))
            listing.folders.append(folder);
        quietInNs = std::max(quietInNs, folderQuietInNs);
    }
    listing.quietInMs = int((quietInNs + 999'999) / 1'000'000);
    return listing;
}

ClipFolderScope::ClipFolderScope()
{
    QMutexLocker lock(&cacheMutex);
    if (scopeDepth++ == 0)
        scopeListings = std::make_unique<QHash<QString, std::shared_ptr<const FolderNames>>>();
}

ClipFolderScope::~ClipFolderScope()
{
    QMutexLocker lock(&cacheMutex);
    if (--scopeDepth == 0)
        scopeListings.reset();
}

ClipFolderState clipFolderState(const QString &folder)
{
    FolderStamp stamp;
    bool quiet = false;
    if (!stampOf(folder, stamp, quiet))
        return ClipFolderState::Stale;
    QMutexLocker lock(&cacheMutex);
    if (const auto found = keptListings.find(folder); found != keptListings.end() && found->names->stamp == stamp) {
        // Asked after, it is in use: the last to be let go.
        found->lastUse = ++useCount;
        return ClipFolderState::Listed;
    }
    return quiet ? ClipFolderState::Stale : ClipFolderState::Changing;
}

int clipFolderListings()
{
    return listingCount.load();
}

int clipFolderListingsAwaited()
{
    return awaitedCount.load();
}

void setClipFolderListingProbe(std::function<void(const QString &folder)> probe)
{
    QMutexLocker lock(&cacheMutex);
    listingProbe = std::move(probe);
}
