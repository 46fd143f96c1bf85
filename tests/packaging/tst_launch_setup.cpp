// The launcher with the real nirp-voices: a first start prepares the folder, a second keeps the user's settings.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the clock: records the folder it was started in.
const QByteArray fakeClock = "#!/bin/sh\npwd > \"$NIRP_FAKE_LOG\"\n";

} // namespace

class TestLaunchSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartThenUserSettingsKept();
};

void TestLaunchSetup::firstStartThenUserSettingsKept()
{
    const QString voices = QString::fromUtf8(NIRP_VOICES_PATH);
    QVERIFY2(QFileInfo(voices).isExecutable(), qPrintable(voices));

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The installed layout: the launcher and nirp-voices in bin, the clock in libexec/nirp.
    const QString bin = tmp.path() + u"/app/bin"_s;
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::copy(QString::fromUtf8(NIRP_LAUNCHER_DIR) + u"/plain/nirp"_s, bin + u"/nirp"_s));
    QVERIFY(QFile::link(voices, bin + u"/nirp-voices"_s));
    QVERIFY(writeFile(tmp.path() + u"/app/libexec/nirp/nirp"_s, fakeClock, true));

    const QString dataHome = tmp.path() + u"/data home"_s;
    const QString dir = dataHome + u"/nirp"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"NIRP_FAKE_LOG"_s, tmp.path() + u"/clock.log"_s);

    const auto run = [&]() -> QString {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(bin + u"/nirp"_s, {});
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

QTEST_GUILESS_MAIN(TestLaunchSetup)
#include "tst_launch_setup.moc"
