#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Clip paths are built as folder + "\" + name, relative to the working folder, and keep the backslash
// everywhere in the program. Only the device, where it opens the file, turns them into host paths.

// The clip path with every backslash turned into the host separator "/"; nothing else changes.
QString hostPathOf(const QString &clipPath);

// The host file to open for a clip path: hostPathOf(clipPath) when that exists; otherwise, because voice
// folders are often made on systems whose file names ignore letter case, the one existing file whose path
// matches it letter case aside (the first in name order when several do); otherwise hostPathOf(clipPath).
// The letter-case search lists folders; inside a ClipFolderScope each folder is listed at most once, and a folder
// left alone is not listed again until it changes (ClipFolderQuietMs). Safe to call from several threads.
QString resolveClipFile(const QString &clipPath);

// While one of these is open, resolveClipFile() keeps the folder listings it makes and reuses them, so that an
// announcement whose clips are missing from a folder of 200,000 files lists it once, not once per clip.
// Open one around everything that plays the clips of one announcement. Scopes nest: an inner one shares the
// outermost one's listings. What changes in a folder while a scope is open is seen by the exact lookup of
// resolveClipFile() but not by its letter-case search.
class ClipFolderScope
{
public:
    ClipFolderScope();
    ~ClipFolderScope();
    ClipFolderScope(const ClipFolderScope &) = delete;
    ClipFolderScope &operator=(const ClipFolderScope &) = delete;
};

// Outside a scope, and from one scope to the next, the listing of a folder left alone for ClipFolderQuietMs is
// kept, and used as long as the folder's identity and its modification and change times stay the same.
// Anything added, renamed or removed in it changes them, as does another folder (or a link to one) in its place.
// A folder changed less than that ago is listed again at each lookup outside a scope: a change just after its
// listing may get the same times.
constexpr int ClipFolderQuietMs = 3000;

// At most this many folders' listings are kept, those used last: the working folder and the language folders a
// clock speaks from are a handful, and Random's 29 languages with the folders on their paths fit.
constexpr int ClipFoldersKept = 64;

// What listClipFolderAhead() listed: the host folders (the clip folder's and those on its path, to check later), and
// when not all of them had been left alone for ClipFolderQuietMs, in how many milliseconds they will have been if
// nothing changes (their listings are not kept until then); 0 when they all had.
struct ClipFolderListing
{
    QStringList folders;
    int quietInMs = 0;
};

// Lists, ahead of the lookups that will want them, the folders resolveClipFile() lists for a clip of `clipFolder`
// (a clip path's folder, backslashes and all): each folder on its path, and the folder itself. A big folder takes a
// while: call it from a thread of its own. While `stop` is set, a listing under way ends and is dropped.
ClipFolderListing listClipFolderAhead(const QString &clipFolder, const std::atomic<bool> *stop = nullptr);

// What a lookup in `folder` (a host folder, as ClipFolderListing names it) would find now: the listing kept of the
// folder as it is (Listed); none such, the folder left alone or gone, so that a listing made now would be kept
// (Stale); none such, the folder changed less than ClipFolderQuietMs ago (Changing). Cheap: one stat(). A listing
// found counts as used.
enum class ClipFolderState
{
    Listed,
    Stale,
    Changing,
};
ClipFolderState clipFolderState(const QString &folder);

// How many folder listings resolveClipFile() and listClipFolderAhead() have made in this process (what a scope or a
// listing made ahead saves shows here), and how many lookups have waited for a listing another thread was making.
int clipFolderListings();
int clipFolderListingsAwaited();

// For tests: `probe` is called on the listing's thread once each folder listing has read its first entry.
void setClipFolderListingProbe(std::function<void(const QString &folder)> probe);
