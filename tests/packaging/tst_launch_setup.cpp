// The launcher with the real nirp-voices: a first start prepares the folder, a second keeps the user's settings;
// a folder whose name is not UTF-8 is the one prepared and started in, byte for byte, and its stamp spares it
// the check once it is complete.
#include "SetupStamp.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the clock: records the folder it was started in.
const QByteArray fakeClock = "#!/bin/sh\npwd > \"$NIRP_FAKE_LOG\"\n";

// Whether `path` (bytes, not a decoded name) is there as a folder, or as a regular file.
bool isFolder(const QByteArray &path)
{
    struct stat st = {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool isFile(const QByteArray &path)
{
    struct stat st = {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The change time of `path` in nanoseconds, -1 when there is nothing there.
qint64 ctimeNs(const QByteArray &path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return -1;
    return qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// The installed layout under `root`: the launcher and nirp-voices in bin, the fake clock and nirp-prepare in
// libexec/nirp. The launcher's path, or nothing when a step failed.
QString installLayout(const QString &root)
{
    const QString bin = root + u"/app/bin"_s;
    if (!QDir().mkpath(bin) ||
        !QFile::copy(QString::fromUtf8(NIRP_LAUNCHER_DIR) + u"/plain/nirp"_s, bin + u"/nirp"_s) ||
        !QFile::link(QString::fromUtf8(NIRP_VOICES_PATH), bin + u"/nirp-voices"_s) ||
        !writeFile(root + u"/app/libexec/nirp/nirp"_s, fakeClock, true) ||
        !QFile::link(QString::fromUtf8(NIRP_PREPARE_PATH), root + u"/app/libexec/nirp/nirp-prepare"_s))
        return {};
    return bin + u"/nirp"_s;
}

} // namespace

class TestLaunchSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartThenUserSettingsKept();
    void folderNameNotUtf8();
};

void TestLaunchSetup::firstStartThenUserSettingsKept()
{
    const QString voices = QString::fromUtf8(NIRP_VOICES_PATH);
    QVERIFY2(QFileInfo(voices).isExecutable(), qPrintable(voices));

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString launcher = installLayout(tmp.path());
    QVERIFY(!launcher.isEmpty());

    const QString dataHome = tmp.path() + u"/data home"_s;
    const QString dir = dataHome + u"/nirp"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"NIRP_FAKE_LOG"_s, tmp.path() + u"/clock.log"_s);

    const auto run = [&]() -> QString {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(launcher, {});
        if (!p.waitForFinished(60000))
            return u"did not finish"_s;
        return QString::fromUtf8(p.readAllStandardError());
    };

    // The first start prepares the folder without a word from the launcher.
    const QString err = run();
    QVERIFY2(!err.contains(u"nirp:"_s), qPrintable(err));
    QCOMPARE(QString::fromUtf8(readFile(tmp.path() + u"/clock.log"_s)).trimmed(), dir);

    const QByteArray starter = readFile(dir + u"/nirp01.ini"_s);
    QVERIFY(starter.startsWith("*ClockType\r\n"));
    QVERIFY(starter.endsWith("\r\n"));
    QProcess check;
    check.start(voices, {u"check"_s, dir + u"/English"_s, u"En"_s});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitCode(), 0);

    const QByteArray edited = starter + "free text kept by the reader\r\n";
    {
        QFile ini(dir + u"/nirp01.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(edited);
    }
    QFile::remove(tmp.path() + u"/clock.log"_s);
    const QString err2 = run();
    QVERIFY2(!err2.contains(u"nirp:"_s), qPrintable(err2));
    QCOMPARE(readFile(dir + u"/nirp01.ini"_s), edited);
    QCOMPARE(QString::fromUtf8(readFile(tmp.path() + u"/clock.log"_s)).trimmed(), dir);
}

void TestLaunchSetup::folderNameNotUtf8()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString launcher = installLayout(tmp.path());
    QVERIFY(!launcher.isEmpty());

    // A byte that is not UTF-8, which a round trip through a decoded name turns into U+FFFD.
    const QByteArray root = QFile::encodeName(tmp.path());
    const QByteArray dataHome = root + "/data\xff";
    const QByteArray dir = dataHome + "/nirp";
    const QByteArray log = root + "/clock.log";
    // QTemporaryDir cannot remove what it cannot name: the folder gets a plain name back at the end.
    const auto rename = qScopeGuard([&] { ::rename(dataHome.constData(), (root + "/data").constData()); });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"NIRP_FAKE_LOG"_s, QFile::decodeName(log));
    const auto start = [&]() -> QByteArray {
        QProcess p;
        startWithRawVariable(p, launcher, {}, env, "XDG_DATA_HOME", dataHome);
        if (!p.waitForFinished(60000))
            return "did not finish";
        return p.readAllStandardError();
    };
    const QByteArray err = start();
    QVERIFY2(!err.contains("nirp:"), err.constData());

    // The clock was started in the folder named, which holds the settings and the voices.
    QCOMPARE(readFile(QFile::decodeName(log)).trimmed(), dir);
    QVERIFY(isFile(dir + "/nirp01.ini"));
    QVERIFY(isFile(dir + "/English/01h.wav"));
    QVERIFY(isFile(dir + "/English/nirp-voices.manifest"));
    QVERIFY2(!isFolder(root + "/data\xef\xbf\xbd"), "a folder named by the decoded name was made");

    // Once the folder has been left alone, a start checks it and leaves its stamp there, which the next start
    // trusts and leaves as it is.
    const QByteArray stamp = dir + '/' + voices::SetupStampName;
    std::this_thread::sleep_for(std::chrono::milliseconds(voices::SetupStampQuietMs + 300));
    const QByteArray checked = start();
    QVERIFY2(checked.isEmpty(), checked.constData());
    QVERIFY(isFile(stamp));
    const qint64 stamped = ctimeNs(stamp);
    const QByteArray trusted = start();
    QVERIFY2(trusted.isEmpty(), trusted.constData());
    QCOMPARE(ctimeNs(stamp), stamped);
    QCOMPARE(readFile(QFile::decodeName(log)).trimmed(), dir);
    QVERIFY2(!isFolder(root + "/data\xef\xbf\xbd"), "a folder named by the decoded name was made");
}

QTEST_GUILESS_MAIN(TestLaunchSetup)
#include "tst_launch_setup.moc"
