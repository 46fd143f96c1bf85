// Saving the settings file: an atomic replace whose failures come back with a reason and spoil nothing.
#include "ExampleFile.h"
#include "FakeSettingsHost.h"
#include "FileSizeLimit.h"
#include "SafeSave.h"
#include "SettingsFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Exercises the saving of the settings file on a real file system, with each test working in a
// temporary folder of its own. A test prepares files, links or limits there, saves, and then
// checks the SaveResult, the bytes on disk and the folder listing, since a stray temporary file
// shows up only in the listing. Later tests cover what an interrupted save leaves behind and how
// removeSaveLeftovers tells such files from others. The set-up uses POSIX calls such as symlink,
// mkfifo and fork.
class TestSettingsSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createsTheFile();
    void replacesAtomically();
    void failures_data();
    void failures();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void followsLinksToRegularFiles_data();
    void followsLinksToRegularFiles();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void killedSaveLeavesARecognisedTemporary();
    void leftoversRemovedAndNothingElse();
    void leftoversBesideALinksTarget();

private:
    // Gives empty bytes both for an empty file and for one that cannot be opened, so a comparison
    // with non-empty contents also proves that the file is there.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // The system calls take the name as bytes. The returned array is a temporary, so its
    // constData() may be used inside the same call but must not be kept.
    static QByteArray enc(const QString &path) { return QFile::encodeName(path); }
    // Reads the text of the link itself, one step and unresolved, so it can be compared with what
    // symlink() was given. readlink() adds no closing NUL, hence the explicit length. Failure
    // gives a null string.
    static QString linkTarget(const QString &path)
    {
        char buf[4096];
        const ssize_t n = ::readlink(enc(path).constData(), buf, sizeof buf);
        return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, n));
    }
    // Hidden is needed because the temporary names begin with a dot, and System because pipes and
    // sockets are otherwise left out of the listing.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Sets a file's (or a link's own) modification time to `secsAgo` seconds before now.
    static bool age(const QString &path, int secsAgo)
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The two times are last access and last modification. Without the no-follow flag below,
        // ageing a link would change the file it points to and leave the link itself fresh.
        const timespec times[2] = {{now.tv_sec - secsAgo, 0}, {now.tv_sec - secsAgo, 0}};
        return ::utimensat(AT_FDCWD, enc(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
};

void TestSettingsSave::createsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeSettingsHost host;
    // Reading the example and saving the resulting state must give the same bytes back, so this
    // test also covers the writer's format.
    applySettingsBytes(host, exampleSettingsFile);
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const SaveResult r = SaveSettings(host, path);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QVERIFY(r.reason.isEmpty());
    QCOMPARE(contents(path), exampleSettingsFile);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"nirp01.ini"_s});
}

// The new file takes the old one's place by rename: the old file is never truncated or rewritten in place, so a
// crash at any moment leaves either the old or the new contents. A hard link to the old file shows it.
void TestSettingsSave::replacesAtomically()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const QString witness = dir.filePath(u"old-contents"_s);
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QVERIFY(put(path, old));
    // Both names now refer to one file. A rename over the first name leaves the second with the
    // old bytes, while writing in place would change what both show.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(witness).constData()), 0);

    const SaveResult r = saveSettingsFile(path, exampleSettingsFile);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QCOMPARE(contents(path), exampleSettingsFile);
    QCOMPARE(contents(witness), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left over
}

void TestSettingsSave::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("parent is a file") << u"parent-file"_s;
    QTest::newRow("parent missing") << u"parent-missing"_s;
    QTest::newRow("target is a folder") << u"target-folder"_s;
    QTest::newRow("read-only folder") << u"read-only"_s;
}

void TestSettingsSave::failures()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QString path;
    QString keep; // a file whose contents must survive the failed save
    if (kind == u"parent-file") {
        QVERIFY(put(dir.filePath(u"plain"_s), old));
        // A plain file stands where a folder is needed, so no temporary can be created beside the
        // target.
        path = dir.filePath(u"plain/nirp01.ini"_s);
        keep = dir.filePath(u"plain"_s);
    } else if (kind == u"parent-missing") {
        path = dir.filePath(u"no-such-folder/nirp01.ini"_s);
    } else if (kind == u"target-folder") {
        path = dir.filePath(u"nirp01.ini"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"nirp01.ini"_s));
        // The file inside shows that the folder was neither removed nor emptied to make way for
        // the new file.
        keep = path + u"/inside"_s;
        QVERIFY(put(keep, old));
    } else {
        // Root ignores the permission bits, so the save would succeed and the row would prove
        // nothing.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from writing");
        const QString folder = dir.filePath(u"locked"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
        path = folder + u"/nirp01.ini"_s;
        keep = path;
        QVERIFY(put(keep, old));
        // Mode 0555 forbids new names in the folder but leaves the old file itself writable. The
        // save must therefore fail instead of falling back to writing in place.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const SaveResult r = saveSettingsFile(path, exampleSettingsFile);
    // The permissions are restored before any check, because a failing check returns at once and
    // the temporary folder could then not be cleared away.
    if (kind == u"read-only")
        ::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0755);

    QVERIFY(!r.ok);
    QVERIFY2(r.reason.contains(QFileInfo(path).absoluteFilePath()), qPrintable(r.reason));
    // The reason goes on past the file name: the system's own words for what went wrong.
    QVERIFY2(!r.reason.endsWith(u": "_s) && r.reason.size() > QFileInfo(path).absoluteFilePath().size() + 40,
             qPrintable(r.reason));
    // With the parent folder missing there is no file to keep, so this check is skipped for that
    // row.
    if (!keep.isEmpty())
        QCOMPARE(contents(keep), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A write that fails part way, as on a full disk: at the first byte, inside the first line, just before the end.
void TestSettingsSave::fullDiskKeepsTheOldFile_data()
{
    // The room is the number of bytes a file may grow to while the save runs.
    QTest::addColumn<int>("room");
    QTest::newRow("no room at all") << 0;
    QTest::newRow("room for one line") << 12;
    // The failure comes only at the very last byte, when nearly everything has been written, and
    // must still count as a failed save.
    QTest::newRow("one byte short") << int(exampleSettingsFile.size() - 1);
}

void TestSettingsSave::fullDiskKeepsTheOldFile()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QVERIFY(put(path, old));
    SaveResult r;
    {
        // The limit is confined to this block so that it covers the save and nothing after it; the
        // checks below may need to write output of their own.
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.isSet());
        r = saveSettingsFile(path, exampleSettingsFile);
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.reason.contains(QFileInfo(path).absoluteFilePath()), qPrintable(r.reason));
    // Writing beyond a file-size limit fails with EFBIG, and its text must reach the caller as the
    // end of the reason, after the file name.
    QVERIFY2(r.reason.endsWith(qt_error_string(EFBIG)), qPrintable(r.reason));
    QCOMPARE(contents(path), old);
    // The partly written temporary must be gone too, not just the old file intact.
    QCOMPARE(entries(dir.path()), QStringList{u"nirp01.ini"_s});
}

void TestSettingsSave::followsLinksToRegularFiles_data()
{
    QTest::addColumn<QString>("linkTo"); // relative to the link's folder
    QTest::addColumn<QString>("finalFile");
    QTest::newRow("link to a file in another folder") << u"data/real.ini"_s << u"data/real.ini"_s;
    // In this row nirp01.ini points to hop and hop to data/real.ini, so the save has to follow the
    // chain to its end.
    QTest::newRow("link to a link to a file") << u"hop"_s << u"data/real.ini"_s;
}

void TestSettingsSave::followsLinksToRegularFiles()
{
    QFETCH(QString, linkTo);
    QFETCH(QString, finalFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"data"_s));
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QVERIFY(put(dir.filePath(u"data/real.ini"_s), old));
    // The new file replaces the old one as a separate file, so the mode has to be carried over.
    // 0640 differs from the usual defaults 0644 and 0600, which makes a missed copy show.
    QCOMPARE(::chmod(enc(dir.filePath(u"data/real.ini"_s)).constData(), 0640), 0);
    // A relative link is resolved from the folder that holds it, not from the working folder, so
    // the target is data/real.ini inside the temporary folder.
    QCOMPARE(::symlink("data/real.ini", enc(dir.filePath(u"hop"_s)).constData()), 0);
    const QString link = dir.filePath(u"nirp01.ini"_s);
    QCOMPARE(::symlink(enc(linkTo).constData(), enc(link).constData()), 0);

    const SaveResult r = saveSettingsFile(link, exampleSettingsFile);
    QVERIFY2(r.ok, qPrintable(r.reason));
    // The link must still be a link with the same text. A rename onto the link's own name would
    // have turned it into a regular file and left the real one stale.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(linkTarget(link), linkTo);
    QCOMPARE(contents(dir.filePath(finalFile)), exampleSettingsFile);
    // Qt gives each permission group one hex digit, so the octal mode 0640 reads as 0x0640. The
    // mask drops the separate owner digit above these three.
    QCOMPARE(QFileInfo(dir.filePath(finalFile)).permissions() & 0x0777, QFileDevice::Permissions(0x0640));
    QCOMPARE(entries(dir.filePath(u"data"_s)), QStringList{u"real.ini"_s});
}

void TestSettingsSave::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::newRow("named pipe") << u"fifo"_s << u"named pipe"_s;
    QTest::newRow("link to a named pipe") << u"link-fifo"_s << u"named pipe"_s;
    QTest::newRow("link to a device") << u"link-device"_s << u"device"_s;
    QTest::newRow("link to a socket") << u"link-socket"_s << u"socket"_s;
    QTest::newRow("link to a folder") << u"link-folder"_s << u"folder"_s;
    QTest::newRow("link to nothing") << u"link-nothing"_s << u"leads to no file"_s;
}

// Nothing is opened, so a named pipe without a reader cannot hold the save up, and nothing is replaced: the pipe,
// the device node, the socket and the link are all as they were.
void TestSettingsSave::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const QString other = dir.filePath(u"other"_s);
    QString linkTo;
    int sock = -1;
    // In this row the pipe is the settings path itself. In the others the path is a link and
    // linkTo names what it leads to.
    if (kind == u"fifo") {
        QCOMPARE(::mkfifo(enc(path).constData(), 0600), 0);
    } else if (kind == u"link-fifo") {
        QCOMPARE(::mkfifo(enc(other).constData(), 0600), 0);
        linkTo = other;
    } else if (kind == u"link-device") {
        linkTo = scratchDevice(dir.path());
        QVERIFY(!linkTo.isEmpty());
    } else if (kind == u"link-socket") {
        // bind() below creates the socket's name in the folder. The descriptor stays open across
        // the save and is closed right after it.
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = enc(other);
        // sun_path is a short fixed array. The strict comparison leaves room for the closing NUL,
        // which the zeroed structure already supplies.
        QVERIFY(size_t(name.size()) < sizeof addr.sun_path);
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);
        linkTo = other;
    } else if (kind == u"link-folder") {
        QVERIFY(QDir(dir.path()).mkdir(u"other"_s));
        linkTo = other;
    } else {
        // Nothing is ever created under this name, so the link dangles.
        linkTo = dir.filePath(u"gone"_s);
    }
    if (!linkTo.isEmpty())
        QCOMPARE(::symlink(enc(linkTo).constData(), enc(path).constData()), 0);
    struct stat before
    {
    };
    // Looks at the object itself: the pipe at the path, or the thing the link names. The call must
    // succeed for each kind except the dangling link, which has nothing to look at.
    QCOMPARE(::lstat(enc(linkTo.isEmpty() ? path : linkTo).constData(), &before) == 0, kind != u"link-nothing");
    const QStringList namesBefore = entries(dir.path());

    const SaveResult r = saveSettingsFile(path, exampleSettingsFile);
    // Closed ahead of the checks, since a failing one returns at once. Closing does not remove the
    // socket's name from the folder, so the listing and lstat() below still find it.
    if (sock >= 0)
        ::close(sock);

    QVERIFY(!r.ok);
    QVERIFY2(r.reason.contains(QFileInfo(path).absoluteFilePath()), qPrintable(r.reason));
    QVERIFY2(r.reason.contains(words), qPrintable(r.reason));
    QCOMPARE(entries(dir.path()), namesBefore);
    if (!linkTo.isEmpty())
        QCOMPARE(linkTarget(path), linkTo);
    if (kind != u"link-nothing") {
        struct stat after
        {
        };
        QCOMPARE(::lstat(enc(linkTo.isEmpty() ? path : linkTo).constData(), &after), 0);
        // A replacement under the same name would normally have another inode number. The mode
        // also holds the file type, so a pipe turned into a regular file would show there.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
    }
}

// A save killed between writing and renaming (here by SIGXFSZ in a child, part way through its write) leaves a
// temporary file of the form the start-up clean-up looks for, and the old file whole.
void TestSettingsSave::killedSaveLeavesARecognisedTemporary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QVERIFY(put(path, old));

    // The save runs in a child because the signal has to kill the whole process and the lowered
    // limits could not be raised again in the test itself.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The default action ends the process. If the signal were ignored, the write would return
        // EFBIG and the save could tidy up after itself, which is the case fullDiskKeepsTheOldFile
        // covers.
        std::signal(SIGXFSZ, SIG_DFL);
        // The default action of this signal may also dump core, which is switched off here.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The temporary can grow to 100 bytes, and writing beyond that raises the signal. The
        // example file has to be longer than this for the test to work.
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // If this returns after all, _exit(0) gives a normal end that the parent's WIFSIGNALED
        // check rejects. _exit also runs no destructors, so the child does not delete the folder
        // the parent is still using.
        saveFileSafely(path, exampleSettingsFile);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);

    QCOMPARE(contents(path), old);
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 2);
    // The order of the two names in the listing is left open; the temporary is whichever is not
    // the settings file.
    const QString temp = left.at(0) == u"nirp01.ini"_s ? left.at(1) : left.at(0);
    QVERIFY2(isSaveTempName(enc(temp), "nirp01.ini"), qPrintable(temp));
    // Exactly the 100 bytes the limit allowed, which shows that the child died while writing and
    // not before.
    QCOMPARE(contents(dir.filePath(temp)).size(), 100);

    // A later start removes it.
    QCOMPARE(removeSaveLeftovers(path, QDateTime::currentDateTimeUtc().addSecs(5)), 1);
    // The time passed to the call above lies five seconds ahead, so that the temporary made a
    // moment ago already counts as old.
    QCOMPARE(entries(dir.path()), QStringList{u"nirp01.ini"_s});
    QCOMPARE(contents(path), old);
}

void TestSettingsSave::leftoversRemovedAndNothingElse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    QVERIFY(put(path, "*ClockType\r\nAnalog\r\n"_ba));
    // The form removed is a dot, the settings file's name, ".nirp-save-" and six letters or
    // digits. The near misses below have five or seven of them, an underscore, no leading dot,
    // another file's name or something added at the end.
    const QStringList doomed{u".nirp01.ini.nirp-save-Ab3xY9"_s, u".nirp01.ini.nirp-save-000000"_s};
    // Near misses of the name, a fresh one (a save of another run under way), and the right name on a link or a
    // folder.
    const QStringList kept{u".nirp01.ini.nirp-save-Ab3xY"_s,   u".nirp01.ini.nirp-save-Ab3xY99"_s,
                           u"nirp01.ini.nirp-save-Ab3xY9"_s,   u".nirp01.ini.nirp-save-Ab3x_9"_s,
                           u".nirp02.ini.nirp-save-Ab3xY9"_s,  u"nirp01.ini.Ab3xY9"_s,
                           u".nirp01.ini.nirp-save-Ab3xY9~"_s, u"keep.txt"_s};
    // Each of these is made an hour old, so that the name alone decides whether it goes.
    for (const QString &name : doomed + kept) {
        QVERIFY(put(dir.filePath(name), "x"_ba));
        QVERIFY(age(dir.filePath(name), 3600));
    }
    // The name fits but the file has just been written, so its age alone keeps it.
    const QString fresh = u".nirp01.ini.nirp-save-Fresh1"_s;
    QVERIFY(put(dir.filePath(fresh), "x"_ba));
    const QString asLink = u".nirp01.ini.nirp-save-Link01"_s;
    QCOMPARE(::symlink("keep.txt", enc(dir.filePath(asLink)).constData()), 0);
    // The link and the folder are aged as well, so that only their type can be what keeps them.
    QVERIFY(age(dir.filePath(asLink), 3600));
    const QString asFolder = u".nirp01.ini.nirp-save-Fold01"_s;
    QVERIFY(QDir(dir.path()).mkdir(asFolder));
    QVERIFY(age(dir.filePath(asFolder), 3600));
    // Even an old settings file must not be taken for a leftover.
    QVERIFY(age(path, 3600));

    QCOMPARE(removeSaveLeftovers(path, QDateTime::currentDateTimeUtc()), int(doomed.size()));
    QStringList expected = kept + QStringList{fresh, asLink, asFolder, u"nirp01.ini"_s};
    // Both lists are sorted by the same rule, because the order QDir gives need not match that of
    // a plain sort.
    expected.sort();
    QStringList now = entries(dir.path());
    now.sort();
    QCOMPARE(now, expected);
    // The link with a fitting name points to this file, which must not have been touched through
    // it.
    QCOMPARE(contents(dir.filePath(u"keep.txt"_s)), "x"_ba);
}

void TestSettingsSave::leftoversBesideALinksTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"data"_s));
    QVERIFY(put(dir.filePath(u"data/real.ini"_s), "x"_ba));
    const QString link = dir.filePath(u"nirp01.ini"_s);
    QCOMPARE(::symlink("data/real.ini", enc(link).constData()), 0);
    // The first name belongs to the link's target and lies beside it, the second belongs to the
    // link and lies beside that; these two go. The third has the link's name but lies in the
    // target's folder, and stays.
    const QStringList names{u"data/.real.ini.nirp-save-aaaaaa"_s, u".nirp01.ini.nirp-save-bbbbbb"_s,
                            u"data/.nirp01.ini.nirp-save-cccccc"_s};
    for (const QString &name : names) {
        QVERIFY(put(dir.filePath(name), "x"_ba));
        QVERIFY(age(dir.filePath(name), 3600));
    }
    QCOMPARE(removeSaveLeftovers(link, QDateTime::currentDateTimeUtc()), 2);
    QCOMPARE(entries(dir.filePath(u"data"_s)), (QStringList{u".nirp01.ini.nirp-save-cccccc"_s, u"real.ini"_s}));
    // The link itself is still in place after the clean-up.
    QCOMPARE(entries(dir.path()), (QStringList{u"data"_s, u"nirp01.ini"_s}));
}

// Runs the tests without a GUI, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
