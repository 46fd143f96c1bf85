#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QFileSystemWatcher;
class QTimer;

// Keeps the clip folders a clock speaks from listed ahead of its announcements, off the window thread, so that the
// letter-case search of resolveClipFile() finds their listings made: each folder is listed on a thread of this
// lister's as soon as it is named, then watched (inotify, through QFileSystemWatcher: nothing wakes while nothing
// changes), and listed again once it has been left alone for ClipFolderQuietMs after a change. A lookup that comes
// while a folder is being listed waits for that listing. Until a folder is named, it costs nothing: no thread, no
// watcher.
class ClipFolderLister : public QObject
{
    Q_OBJECT
public:
    explicit ClipFolderLister(QObject *parent = nullptr);
    // Stops a listing under way (it is dropped) and waits for the lister's thread.
    ~ClipFolderLister() override;
    ClipFolderLister(const ClipFolderLister &) = delete;
    ClipFolderLister &operator=(const ClipFolderLister &) = delete;

    // The clip folders (as clip paths name them) to keep listed from now on; each one not listed yet is listed
    // now, and the folders no longer named are no longer watched.
    void keepListed(const QStringList &clipFolders);
    QStringList keptListed() const { return m_wanted; }

Q_SIGNALS:
    // A listing of `clipFolder` made ahead is done and kept: its folders had been left alone (it is dropped when
    // one of them changes).
    void listed(const QString &clipFolder);

private:
    void queue(const QString &clipFolder);
    void run();
    void done(const QString &clipFolder, const QStringList &hostFolders, int quietInMs);
    void folderChanged(const QString &hostFolder);
    // Lists `clipFolder` again in `ms`, unless asked sooner.
    void listAgainIn(const QString &clipFolder, int ms);
    // Watches the host folders of the wanted clip folders, and no others.
    void rewatch();

    QStringList m_wanted;
    // The host folders each wanted clip folder's listing listed, as watched.
    QHash<QString, QStringList> m_hostFolders;
    QHash<QString, QTimer *> m_again;
    QFileSystemWatcher *m_watcher = nullptr;

    // Shared with the lister's thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QStringList m_queue; // guarded by m_mutex
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
