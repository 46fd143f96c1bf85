#include "FolderLock.h"

#include "MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

using namespace Qt::StringLiterals;

bool claimWorkingFolder(QLockFile &lock, MessageBoxes &boxes)
{
    // A running clock holds its lock however long it runs; only a lock whose owner is gone is stale.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return true;
    const QString folder = QDir::toNativeSeparators(QFileInfo(lock.fileName()).absolutePath());
    boxes.information(nullptr, u"Nirp"_s,
                      u"Nirp is already running in this folder:\n%1\n\nThis second clock ends; the first one "
                      u"keeps running."_s.arg(folder));
    return false;
}
