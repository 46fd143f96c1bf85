// How the clock meets the desktop session: the name and icon that tie its window to the desktop entry, and
// the lock that keeps one clock per working folder (with the real clock program holding it).
#include "AppIdentity.h"
#include "FolderLock.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString desktopFile = QString::fromUtf8(NIRP_DESKTOP_FILE);

QString desktopKey(const QString &key)
{
    for (const QString &line : QString::fromUtf8(readFile(desktopFile)).split(u'\n')) {
        if (line.startsWith(u'[') && line != u"[Desktop Entry]"_s)
            break;
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// The real clock, started in `folder` the way the launcher starts it.
struct RunningClock
{
    QProcess p;
    explicit RunningClock(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromUtf8(NIRP_CLOCK_PATH), {});
    }
    // True once the clock runs and holds the lock at `lockPath` (its start-up has got that far).
    bool holds(const QString &lockPath)
    {
        if (!p.waitForStarted(10000))
            return false;
        // Written, not only made: the lock names this clock.
        const auto named = [&] {
            qint64 pid = 0;
            return QLockFile(lockPath).getLockInfo(&pid, nullptr, nullptr) && pid == p.processId();
        };
        const bool settled = QTest::qWaitFor([&] { return named() || p.state() != QProcess::Running; }, 30000);
        return settled && named() && p.state() == QProcess::Running;
    }
    ~RunningClock()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

} // namespace

class TestDesktopSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identityMatchesDesktopEntry();
    void builtInIconWithoutTheme();
    void themeIconPreferred();
    void firstClockClaimsFolder();
    void secondClockEnds();
    void runningClockHoldsFolder();
    void staleLockRecovered();
    void unnamedLock_data();
    void unnamedLock();
    void terminatedClockReleasesFolder();
};

void TestDesktopSession::identityMatchesDesktopEntry()
{
    setUpAppIdentity();
    // The desktop file name (also the Wayland app id) is the entry's file name without ".desktop".
    QCOMPARE(QGuiApplication::desktopFileName(), u"io.github.nirp.Nirp"_s);
    QCOMPARE(QGuiApplication::desktopFileName() + u".desktop"_s, QFileInfo(desktopFile).fileName());
    // On X11 Qt gives the window the class of the application name; the entry claims that class.
    QCOMPARE(desktopKey(u"StartupWMClass"_s), QGuiApplication::applicationName());
    QCOMPARE(desktopKey(u"Icon"_s), QString::fromUtf16(IconName));
    QCOMPARE(QGuiApplication::applicationVersion(), QString::fromUtf8(NIRP_VERSION));
}

void TestDesktopSession::builtInIconWithoutTheme()
{
    QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setThemeName(u"hicolor"_s);
    const QIcon icon = nirpIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.name(), QString()); // not a theme icon
    // The built-in picture really draws (Qt's SVG support is there).
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.pixelColor(16, 16).alpha() > 0);
}

void TestDesktopSession::themeIconPreferred()
{
    QTemporaryDir themes;
    const QString theme = themes.path() + u"/hicolor"_s;
    QVERIFY(writeFile(theme + u"/index.theme"_s, "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                                                 "[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n"));
    QVERIFY(writeFile(theme + u"/scalable/apps/nirp.svg"_s, readFile(QString::fromUtf8(NIRP_ICON_SVG))));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"hicolor"_s);
    const QIcon icon = nirpIcon();
    QCOMPARE(icon.name(), u"nirp"_s);
    QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
}

void TestDesktopSession::firstClockClaimsFolder()
{
    QTemporaryDir folder;
    ScriptedMessageBoxes boxes;
    QLockFile lock(folder.filePath(QString::fromUtf16(FolderLockName)));
    QVERIFY(claimWorkingFolder(lock, boxes));
    QVERIFY(lock.isLocked());
    QVERIFY(boxes.shown.isEmpty());
    lock.unlock();
    // A clock that ends leaves nothing behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestDesktopSession::secondClockEnds()
{
    QTemporaryDir folder;
    ScriptedMessageBoxes boxes;
    const QString path = folder.filePath(QString::fromUtf16(FolderLockName));
    QLockFile first(path);
    QVERIFY(claimWorkingFolder(first, boxes));
    QLockFile second(path);
    QGuiApplication::setWindowIcon(QIcon());
    QVERIFY(!claimWorkingFolder(second, boxes));
    // No window comes, yet the box has the clock's icon.
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QVERIFY(!second.isLocked());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].kind, u"information"_s);
    QVERIFY2(boxes.shown[0].text.contains(u"already running"_s), qPrintable(boxes.shown[0].text));
    QVERIFY2(boxes.shown[0].text.contains(QDir::toNativeSeparators(folder.path())), qPrintable(boxes.shown[0].text));
    // The first keeps its lock.
    QVERIFY(first.isLocked());
    QVERIFY(QFileInfo::exists(path));
}

void TestDesktopSession::runningClockHoldsFolder()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf16(FolderLockName));
    RunningClock clock(folder.path());
    QVERIFY(clock.holds(path));
    // A second start in the folder is refused while the clock runs.
    ScriptedMessageBoxes boxes;
    QLockFile second(path);
    QGuiApplication::setWindowIcon(QIcon());
    QVERIFY(!claimWorkingFolder(second, boxes));
    // No window comes, yet the box has the clock's icon.
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(clock.p.state(), QProcess::Running);
}

void TestDesktopSession::staleLockRecovered()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf16(FolderLockName));
    {
        RunningClock clock(folder.path());
        QVERIFY(clock.holds(path));
        // A crash: the clock gets no chance to remove its lock.
        clock.p.kill();
        QVERIFY(clock.p.waitForFinished(10000));
    }
    QVERIFY(QFileInfo::exists(path));
    ScriptedMessageBoxes boxes;
    QLockFile next(path);
    QVERIFY(claimWorkingFolder(next, boxes));
    QVERIFY(boxes.shown.isEmpty());
}

// A lock file that names no owner: a start that died between making the file and writing it. Once it is older
// than a start takes to write it, it is taken over; while it is fresh, another clock may be writing it.
void TestDesktopSession::unnamedLock_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("empty, old") << QByteArray() << 60000 << true;
    QTest::newRow("garbage, old") << QByteArray("not a lock\n") << 60000 << true;
    QTest::newRow("empty, fresh") << QByteArray() << 0 << false;
}

void TestDesktopSession::unnamedLock()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, ageMs);
    QFETCH(bool, claimed);
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf16(FolderLockName));
    QVERIFY(writeFile(path, contents));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    file.close();
    ScriptedMessageBoxes boxes;
    QLockFile next(path);
    QCOMPARE(claimWorkingFolder(next, boxes), claimed);
    QCOMPARE(boxes.shown.isEmpty(), claimed);
    qint64 pid = 0;
    if (claimed)
        QVERIFY(next.getLockInfo(&pid, nullptr, nullptr) && pid == QCoreApplication::applicationPid());
    else
        QCOMPARE(readFile(path), contents);
}

void TestDesktopSession::terminatedClockReleasesFolder()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf16(FolderLockName));
    RunningClock clock(folder.path());
    QVERIFY(clock.holds(path));
    // SIGTERM (a kill, the session ending) ends the clock as File > End does: normally, lock released.
    clock.p.terminate();
    QVERIFY(clock.p.waitForFinished(30000));
    QCOMPARE(clock.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.p.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
