#include "ClipFolderLister.h"

#include "ClipPath.h"

#include <malloc.h>
#include <utility>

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
        if (!m_wanted.contains(folder))
            m_hostFolders.remove(folder);
    }
    for (const QString &folder : std::as_const(m_wanted)) {
        if (!before.contains(folder))
            queue(folder);
    }
}

void ClipFolderLister::check()
{
    // The working folder is on the path of every language's folder: asked once.
    QHash<QString, ClipFolderState> states;
    for (const QStringList &folders : std::as_const(m_hostFolders)) {
        for (const QString &folder : folders)
            states.insert(folder, ClipFolderState::Listed);
    }
    // More folders than are kept would let go of each other's listings, and be listed again at every tick.
    if (states.size() > ClipFoldersKept)
        return;
    for (auto state = states.begin(); state != states.end(); ++state)
        state.value() = clipFolderState(state.key());
    for (auto it = m_hostFolders.cbegin(); it != m_hostFolders.cend(); ++it) {
        bool stale = false;
        bool changing = false;
        for (const QString &folder : it.value()) {
            switch (states.value(folder)) {
            case ClipFolderState::Listed:
                break;
            case ClipFolderState::Stale:
                stale = true;
                break;
            case ClipFolderState::Changing:
                changing = true;
                break;
            }
        }
        // A folder still changing would be listed for nothing: its listing is not kept yet.
        if (stale && !changing)
            queue(it.key());
    }
}

void ClipFolderLister::queue(const QString &clipFolder)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_queue.contains(clipFolder))
            return;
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
            folder = m_queue.constFirst();
        }
        const ClipFolderListing listing = listClipFolderAhead(folder, &m_stop);
        // What the listing of a big folder used on the way (megabytes, in this thread's own heap) is handed back
        // rather than kept resident.
        ::malloc_trim(0);
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            m_queue.removeOne(folder);
        }
        // Answered on the lister's own thread; dropped with the lister if it goes first.
        QMetaObject::invokeMethod(
            this, [this, folder, listing] { done(folder, listing.folders, listing.quietInMs == 0); },
            Qt::QueuedConnection);
    }
}

void ClipFolderLister::done(const QString &clipFolder, const QStringList &hostFolders, bool kept)
{
    if (!m_wanted.contains(clipFolder))
        return;
    // The folder itself and those on its path, or as far as they were found: check() sees a missing one come.
    m_hostFolders.insert(clipFolder, hostFolders);
    if (kept)
        Q_EMIT listed(clipFolder);
}
