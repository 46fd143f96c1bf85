#include "FolderLock.h"

#include "AppIdentity.h"
#include "MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace {

bool unnamedLockIsLeftOver(const QString &path)
{
    const QDateTime made = QFileInfo(path).lastModified();
    return made.isValid() && qAbs(made.msecsTo(QDateTime::currentDateTime())) > UnnamedLockGraceMs;
}

} // namespace

bool claimWorkingFolder(QLockFile &lock, MessageBoxes &boxes)
{
    // A running clock holds its lock however long it runs; only a lock whose owner is gone is stale.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return true;
    // A lock file that names no owner was left by a clock that died between making it and writing it: with no
    // owner to ask, and no age limit on locks, nothing else would ever take it over. A clock writes its lock
    // right after making it, so one that still names nobody a moment later belongs to no running clock.
    if (!lock.getLockInfo(nullptr, nullptr, nullptr) && unnamedLockIsLeftOver(lock.fileName()) &&
        lock.removeStaleLockFile() && lock.tryLock(0))
        return true;
    const QString folder = QDir::toNativeSeparators(QFileInfo(lock.fileName()).absolutePath());
    // No main window comes to give the application its icon; the box is shown with it all the same.
    QGuiApplication::setWindowIcon(nirpIcon());
    boxes.information(nullptr, u"Nirp"_s,
                      u"Nirp is already running in this folder:\n%1\n\nThis second clock ends; the first one "
                      u"keeps running."_s.arg(folder));
    return false;
}
