#include "ClipPath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace {

// One folder's entry names as the directory gives them, each ended by a NUL, in one block. Only names are read
// (no file's type or size), so listing a big folder costs one pass over its directory; a lookup is one pass
// over the block, and the type is asked only of the few names that match.
struct FolderNames
{
    QByteArray block;
};

QMutex scopeMutex;
int scopeDepth = 0; // guarded by scopeMutex
// Guarded by scopeMutex; the listings of the open scope, by folder.
std::unique_ptr<QHash<QString, std::shared_ptr<const FolderNames>>> scopeListings;
std::atomic<int> listingCount{0};

std::shared_ptr<const FolderNames> listFolder(const QString &folder)
{
    ++listingCount;
    auto names = std::make_shared<FolderNames>();
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        names->block.append(e->d_name, qsizetype(std::strlen(e->d_name)) + 1);
    }
    ::closedir(dir);
    return names;
}

std::shared_ptr<const FolderNames> folderNames(const QString &folder)
{
    {
        QMutexLocker lock(&scopeMutex);
        if (!scopeListings)
            return listFolder(folder);
        if (const auto found = scopeListings->constFind(folder); found != scopeListings->constEnd())
            return found.value();
    }
    // Listed without the lock held: a big folder takes a while. Another thread may list it meanwhile; the
    // first listing stored is the one kept.
    auto names = listFolder(folder);
    QMutexLocker lock(&scopeMutex);
    if (scopeListings) {
        if (const auto found = scopeListings->constFind(folder); found != scopeListings->constEnd())
            return found.value();
        scopeListings->insert(folder, names);
    }
    return names;
}

bool isAscii(QByteArrayView s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return uchar(c) < 0x80; });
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
QString matchIn(const QString &folder, const QString &part, bool wantFolder)
{
    const auto names = folderNames(folder);
    const QByteArray part8 = QFile::encodeName(part);
    const bool partAscii = isAscii(part8);
    QStringList candidates;
    const char *p = names->block.constData();
    const char *end = p + names->block.size();
    while (p < end) {
        const QByteArrayView name(p);
        if (sameLetterCaseAside(name, part8, partAscii, part))
            candidates.append(QFile::decodeName(name.toByteArray()));
        p += name.size() + 1;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(folder + QLatin1Char('/') + c);
        if (info.exists() && info.isDir() == wantFolder)
            return c;
    }
    return QString();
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

    // Walk the components, matching each against its directory's entries regardless of case.
    const bool absolute = host.startsWith(QLatin1Char('/'));
    const QStringList parts = host.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QString match;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            match = part;
        } else {
            match = matchIn(current.isEmpty() ? QStringLiteral(".") : current, part, i + 1 < parts.size());
        }
        if (match.isEmpty())
            return host;
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += match;
    }
    return current.isEmpty() ? host : current;
}

ClipFolderScope::ClipFolderScope()
{
    QMutexLocker lock(&scopeMutex);
    if (scopeDepth++ == 0)
        scopeListings = std::make_unique<QHash<QString, std::shared_ptr<const FolderNames>>>();
}

ClipFolderScope::~ClipFolderScope()
{
    QMutexLocker lock(&scopeMutex);
    if (--scopeDepth == 0)
        scopeListings.reset();
}

int clipFolderListings()
{
    return listingCount.load();
}
