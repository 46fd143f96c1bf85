#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Keeps the clip folders a clock speaks from listed ahead of its announcements, off the window thread, so that the
// letter-case search of resolveClipFile() finds their listings made: each folder is listed on a thread of this
// lister's as soon as it is named, and listed again when check() finds that it changed and has been left alone for
// ClipFolderQuietMs since. A lookup that comes while a folder is being listed waits for that listing. Until a folder
// is named, it costs nothing: no thread.
//
// Changes are seen by check(), which the clock calls at each tick, rather than by a watcher (inotify): the tick
// wakes the clock anyway, a stat() of each folder there costs microseconds, closing an inotify instance costs the
// program's end several milliseconds, and inotify does not see what other machines change in a shared folder.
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
    // now, and the folders no longer named are no longer checked.
    void keepListed(const QStringList &clipFolders);
    QStringList keptListed() const { return m_wanted; }

    // Lists again, on the lister's thread, each named folder whose listing no longer matches the folder (or one on
    // its path) once it has been left alone long enough for the new listing to be kept. Returns at once.
    void check();

Q_SIGNALS:
    // A listing of `clipFolder` made ahead is done and kept: its folders had been left alone.
    void listed(const QString &clipFolder);

private:
    void queue(const QString &clipFolder);
    void run();
    void done(const QString &clipFolder, const QStringList &hostFolders, bool kept);

    QStringList m_wanted;
    // The host folders each named clip folder's last listing listed.
    QHash<QString, QStringList> m_hostFolders;

    // Shared with the lister's thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QStringList m_queue; // guarded by m_mutex; being listed or to be
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
