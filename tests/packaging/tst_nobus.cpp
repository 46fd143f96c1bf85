// The real clock on a real X server (Xvfb), and nirp-say started on its display, in a session without a D-Bus
// session bus: neither may start one (dbus-launch's autolaunch), so nothing of them is left once they have
// ended. Every process they start inherits a marker in its environment, which is how the leftovers are found.
// Needs Xvfb (xvfb), xwininfo (x11-utils) and dbus-launch (dbus-x11); skipped without them.
#include "Xvfb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Processes whose environment holds `marker` ("NAME=value").
QList<qint64> markedProcesses(const QByteArray &marker)
{
    QList<qint64> found;
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number)
            continue;
        QFile environ(u"/proc/"_s + pid + u"/environ"_s);
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(marker))
            found.append(id);
    }
    return found;
}

QString commandLine(qint64 pid)
{
    QFile f(u"/proc/%1/cmdline"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll().replace('\0', ' ')).trimmed();
}

// The environment of a session with no session bus to be found: no DBUS_SESSION_BUS_ADDRESS, and a runtime
// folder whose "bus" is a plain file, no socket. Every process started in it carries `marker`.
QProcessEnvironment busless(const QString &folder, const QByteArray &marker)
{
    QProcessEnvironment env;
    env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
    env.insert(u"HOME"_s, folder);
    env.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(QString::fromLatin1(marker.left(marker.indexOf('='))),
               QString::fromLatin1(marker.mid(marker.indexOf('=') + 1)));
    QFile bus(folder + u"/bus"_s);
    if (bus.open(QIODevice::WriteOnly))
        env.insert(u"XDG_RUNTIME_DIR"_s, folder);
    return env;
}

QByteArray newMarker()
{
    return "NIRP_TEST_MARK=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

// The processes still running with `marker`, described, and then ended.
QStringList endLeftovers(const QByteArray &marker)
{
    QStringList described;
    for (qint64 pid : markedProcesses(marker)) {
        described << u"%1 %2"_s.arg(pid).arg(commandLine(pid));
        ::kill(pid_t(pid), SIGTERM);
    }
    return described;
}

} // namespace

class TestNoBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothingLeftBehind_data();
    void nothingLeftBehind();
    void cleanupTestCase();

private:
    QString m_xwininfo;
    QProcess m_server;
    QString m_display;
};

void TestNoBus::initTestCase()
{
    m_xwininfo = QStandardPaths::findExecutable(u"xwininfo"_s);
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() || m_xwininfo.isEmpty() ||
        QStandardPaths::findExecutable(u"dbus-launch"_s).isEmpty())
        QSKIP("needs Xvfb (xvfb), xwininfo (x11-utils) and dbus-launch (dbus-x11)");
    m_display = startXvfb(m_server);
    QVERIFY2(!m_display.isEmpty(), "Xvfb gave no display number");
}

void TestNoBus::nothingLeftBehind_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("showsWindow");
    QTest::newRow("clock") << QString::fromUtf8(NIRP_CLOCK_PATH) << true;
    // In a folder with no settings and no voices: it reads, finds nothing to say, and ends. A desktop's
    // shortcut starts it with the display set, which is what libdbus's autolaunch needs.
    QTest::newRow("nirp-say") << QString::fromUtf8(NIRP_SAY_PATH) << false;
}

void TestNoBus::nothingLeftBehind()
{
    QFETCH(QString, program);
    QFETCH(bool, showsWindow);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray marker = newMarker();
    QProcessEnvironment env = busless(folder.path(), marker);
    QVERIFY(env.contains(u"XDG_RUNTIME_DIR"_s));
    env.insert(u"DISPLAY"_s, m_display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {});
    QVERIFY(p.waitForStarted(10000));

    if (showsWindow) {
        // Up and showing: its window is on the server (class "nirp", "Nirp"), and the accessibility bridge,
        // which is what reaches for the session bus, has been set up with it.
        const auto windowShown = [&] {
            QProcess info;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(u"DISPLAY"_s, m_display);
            info.setProcessEnvironment(e);
            info.start(m_xwininfo, {u"-root"_s, u"-tree"_s});
            info.waitForFinished(10000);
            return info.readAllStandardOutput().contains("(\"nirp\" \"Nirp\")");
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(), 30000);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
    }
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);

    const QStringList left = endLeftovers(marker);
    QVERIFY2(left.isEmpty(), qPrintable(u"left running: "_s + left.join(u"; "_s)));
}

void TestNoBus::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }
}

QTEST_GUILESS_MAIN(TestNoBus)
#include "tst_nobus.moc"
