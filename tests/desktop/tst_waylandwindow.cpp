// The real clock as a Wayland client of a weston of the test's own (headless, no server-side decorations, so
// Qt draws the title bar, as on GNOME): the window names its application by the desktop entry (the app id,
// by which the compositor finds the icon too) and carries the date caption as its title. Read from the
// requests the client sends (WAYLAND_DEBUG). Needs weston and qt6-wayland; skipped without them.

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

class TestWaylandWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appIdAndTitle();
};

void TestWaylandWindow::appIdAndTitle()
{
    const QString weston = QStandardPaths::findExecutable(u"weston"_s);
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s;
    if (weston.isEmpty() || QDir(plugins).entryList({u"libqwayland*"_s}).isEmpty())
        QSKIP("needs weston and qt6-wayland");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"DISPLAY"_s);

    QProcess compositor;
    compositor.setProcessEnvironment(env);
    compositor.setStandardOutputFile(runtime.filePath(u"weston.log"_s));
    compositor.setStandardErrorFile(runtime.filePath(u"weston.log"_s));
    compositor.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    compositor.start(weston, {u"--backend=headless-backend.so"_s, u"--socket=nirp-test"_s, u"--idle-time=0"_s});
    QVERIFY(compositor.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(u"nirp-test"_s)), 20000);

    QTemporaryDir work;
    QProcess clock;
    env.insert(u"WAYLAND_DISPLAY"_s, u"nirp-test"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    env.insert(u"WAYLAND_DEBUG"_s, u"1"_s);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
    clock.setProcessEnvironment(env);
    clock.setWorkingDirectory(work.path());
    // To a file: a pipe nobody reads any more would hold up the clock's end.
    const QString logPath = work.filePath(u"clock.log"_s);
    clock.setProcessChannelMode(QProcess::MergedChannels);
    clock.setStandardOutputFile(logPath);
    clock.start(QString::fromUtf8(NIRP_CLOCK_PATH), {});
    QVERIFY(clock.waitForStarted(10000));
    QByteArray log;
    const QRegularExpression title(uR"re(xdg_toplevel@\d+\.set_title\("([^"]*)"\))re"_s);
    const QRegularExpression appId(uR"re(xdg_toplevel@\d+\.set_app_id\("([^"]*)"\))re"_s);
    QFile logFile(logPath);
    for (int i = 0; i < 400 && !(log.contains(".set_app_id(") && log.contains(".set_title(")); ++i) {
        QTest::qWait(50);
        if (logFile.isOpen() || logFile.open(QIODevice::ReadOnly))
            log += logFile.readAll();
    }
    clock.terminate();
    QVERIFY(clock.waitForFinished(20000));
    compositor.terminate();
    compositor.waitForFinished(10000);

    const QString text = QString::fromUtf8(log);
    QCOMPARE(appId.match(text).captured(1), u"io.github.nirp.Nirp"_s);
    // The date caption, whatever the day: "December 21(Mon)".
    QVERIFY2(QRegularExpression(u"^[A-Z][a-z]+ \\d\\d\\([A-Z][a-z]{2}\\)$"_s)
                 .match(title.match(text).captured(1))
                 .hasMatch(),
             qPrintable(title.match(text).captured(1)));
    // No server-side decorations here: Qt draws the title bar itself.
    QVERIFY(!text.contains(u"zxdg_decoration_manager_v1"_s));
}

QTEST_GUILESS_MAIN(TestWaylandWindow)
#include "tst_waylandwindow.moc"
