#include "ClipFolderLister.h"

#include "ClipPath.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <utility>

namespace {

// After a change, a folder is listed again this long after it will have been left alone long enough: its times
// and the clock are then surely that far apart.
constexpr int AgainMarginMs = 100;

} // namespace

ClipFolderLister::ClipFolderLister(QObject *parent) : QObject(parent) {}

ClipFolderLister::~ClipFolderLister()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ClipFolderLister::keepListed(const QStringList &clipFolders)
{
    QStringList wanted;
    for (const QString &folder : clipFolders) {
        if (!folder.isEmpty() && !wanted.contains(folder))
            wanted.append(folder);
    }
    if (wanted == m_wanted)
        return;
    const QStringList before = std::exchange(m_wanted, wanted);
    for (const QString &folder : before) {
        if (!m_wanted.contains(folder)) {
            m_hostFolders.remove(folder);
            delete m_again.take(folder);
        }
    }
    rewatch();
    for (const QString &folder : std::as_const(m_wanted)) {
        if (!before.contains(folder))
            queue(folder);
    }
}

void ClipFolderLister::queue(const QString &clipFolder)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_queue.contains(clipFolder))
            m_queue.append(clipFolder);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void ClipFolderLister::run()
{
    for (;;) {
        QString folder;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.isEmpty(); });
            if (m_stop)
                return;
            folder = m_queue.takeFirst();
        }
        const ClipFolderListing listing = listClipFolderAhead(folder, &m_stop);
        if (m_stop)
            return;
        // Answered on the lister's own thread; dropped with the lister if it goes first.
        QMetaObject::invokeMethod(
            this, [this, folder, listing] { done(folder, listing.folders, listing.quietInMs); }, Qt::QueuedConnection);
    }
}

void ClipFolderLister::done(const QString &clipFolder, const QStringList &hostFolders, int quietInMs)
{
    if (!m_wanted.contains(clipFolder))
        return;
    m_hostFolders.insert(clipFolder, hostFolders);
    rewatch();
    // Not kept until the folder has been left alone: listed again then.
    if (quietInMs > 0)
        listAgainIn(clipFolder, quietInMs + AgainMarginMs);
    else
        Q_EMIT listed(clipFolder);
}

void ClipFolderLister::folderChanged(const QString &hostFolder)
{
    for (auto it = m_hostFolders.cbegin(); it != m_hostFolders.cend(); ++it) {
        if (it.value().contains(hostFolder))
            listAgainIn(it.key(), ClipFolderQuietMs + AgainMarginMs);
    }
}

void ClipFolderLister::listAgainIn(const QString &clipFolder, int ms)
{
    QTimer *&timer = m_again[clipFolder];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may come a little early, before the folder has been left alone long enough.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, clipFolder] { queue(clipFolder); });
    }
    timer->start(ms);
}

void ClipFolderLister::rewatch()
{
    QSet<QString> wanted;
    for (const QStringList &folders : std::as_const(m_hostFolders))
        wanted.unite(QSet<QString>(folders.cbegin(), folders.cend()));
    // Made at the first folder watched: a lister never used (nirp-say's) opens no inotify instance.
    if (!m_watcher) {
        if (wanted.isEmpty())
            return;
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ClipFolderLister::folderChanged);
    }
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString &folder : watched) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    for (const QString &folder : std::as_const(wanted)) {
        if (!watched.contains(folder))
            m_watcher->addPath(folder);
    }
}
