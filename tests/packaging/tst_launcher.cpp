// The launcher (nirp, also nirp-launch), run against fake clock, nirp-say and nirp-voices scripts that log
// where and how they were started. The launcher sees a PATH of the sandbox's own folders only, so what the
// machine has installed never takes part.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the launcher as a child process in a throwaway folder tree and judges it by what it leaves:
// exit code, output, folders, and a log that the fake programs append to. A test sets up a
// Sandbox, places the fakes its case needs, builds an environment, calls runLauncher and turns the
// log into Call records with readLog. The log is the one channel from the fakes to the test, so
// fakeScript and readLog must agree on its line format. The logged process ids show whether a
// program took the launcher's place or was merely started by it.
const QString launcherDir = QString::fromUtf8(NIRP_LAUNCHER_DIR);
// The installed kind: the clock and nirp-say in ../libexec/nirp relative to the launcher.
const QString plainLauncher = launcherDir + u"/plain/nirp"_s;
// The build-tree kind: every program at a configured absolute path.
const QString configuredLauncher = launcherDir + u"/configured/nirp"_s;
// Must match the folder named in tests/packaging/CMakeLists.txt.
const QString configuredTools = launcherDir + u"/configured/it's \"my\" $tools"_s;

// Differs from the Digital settings that the fake nirp-voices writes, so the bytes tell a kept
// user file from a fresh starter file.
const QByteArray userIni = "*ClockType\r\nAnalog\r\n*TimeInterval\r\n5min\r\n*Language\r\nEnglish\r\n";

// Each program has its own bit, so a set is built with | and tested with &: ClockTool | SayTool is
// 3, and 3 & VoicesTool is 0, which leaves nirp-voices out. AllTools is 1 + 2 + 4 and does not
// take in PrepareTool, so tests using the default set cover a launcher that has no nirp-prepare.
enum Tool
{
    ClockTool = 1,
    SayTool = 2,
    VoicesTool = 4,
    AllTools = 7,
    PrepareTool = 8, // nirp-prepare, beside the clock; the launcher without it runs nirp-voices itself
};

// Each fake appends "<label> <tool> <key>=<value>" lines to $NIRP_FAKE_LOG. The fake nirp-voices keeps the
// setup contract: it adds a voice folder and writes nirp01.ini only when none exists.
QByteArray fakeScript(const QByteArray &label, const QByteArray &tool)
{
    // Label and tool are pasted into single-quoted shell text, so neither may hold a single quote,
    // and readLog needs both free of spaces. For the label installed and the tool nirp, a line
    // reads "installed nirp pid=4242". The pid line must come first, because readLog opens a new
    // call there. printf with %s writes a value as it stands, so backslashes in a path or an
    // argument reach the log unchanged.
    QByteArray s = "#!/bin/sh\n"
                   "log() { printf '%s\\n' '" +
                   label + ' ' + tool +
                   " '\"$1\" >> \"$NIRP_FAKE_LOG\"; }\n"
                   "log \"pid=$$\"\n"
                   "log \"cwd=$(pwd)\"\n"
                   "log \"argc=$#\"\n"
                   "for a in \"$@\"; do log \"arg=$a\"; done\n";
    // Comes after the logging, so a setup told to fail still shows up as a call before it exits
    // with 3. The disk is touched only when the first argument is setup.
    if (tool == "nirp-voices") {
        s += "if [ \"${NIRP_FAKE_SETUP_FAILS-}\" = 1 ]; then exit 3; fi\n"
             "if [ \"${1-}\" = setup ]; then\n"
             "  mkdir -p -- \"$2/English\" || exit 1\n"
             "  [ -e \"$2/English/07h.wav\" ] || printf 'RIFF' > \"$2/English/07h.wav\"\n"
             "  [ -e \"$2/nirp01.ini\" ] || printf '*ClockType\\r\\nDigital\\r\\n' > \"$2/nirp01.ini\"\n"
             "fi\n";
    }
    // Trusts the folder's stamp when told to, else becomes nirp-voices setup, as the real one does.
    if (tool == "nirp-prepare")
        s += "if [ \"${NIRP_FAKE_STAMP_HOLDS-}\" = 1 ]; then exit 0; fi\n"
             "exec \"$1\" setup \"$2\"\n";
    return s;
}

// Fake voices go into `voicesDir`, the fake clock and nirp-say into `programDir`.
void placeFakes(const QString &programDir, const QString &voicesDir, const QByteArray &label, int tools = AllTools)
{
    // A program whose bit is not set is simply not written, which is how a case stands for one
    // that is not installed.
    if (tools & ClockTool)
        QVERIFY(writeFile(programDir + u"/nirp"_s, fakeScript(label, "nirp"), true));
    if (tools & SayTool)
        QVERIFY(writeFile(programDir + u"/nirp-say"_s, fakeScript(label, "nirp-say"), true));
    if (tools & VoicesTool)
        QVERIFY(writeFile(voicesDir + u"/nirp-voices"_s, fakeScript(label, "nirp-voices"), true));
    if (tools & PrepareTool)
        QVERIFY(writeFile(programDir + u"/nirp-prepare"_s, fakeScript(label, "nirp-prepare"), true));
}

// One run of a fake, rebuilt from its log lines. The label tells which copy ran when several
// folders hold a program of the same name.
struct Call
{
    QByteArray label;
    QString tool;
    qint64 pid = 0;
    QString cwd;
    QStringList args;
};

// The log in the order the fakes ran; a call starts at its pid line.
QList<Call> readLog(const QString &path)
{
    QList<Call> calls;
    for (const QByteArray &line : readFile(path).split('\n')) {
        // The first two spaces end the label and the tool; the rest is one entry, so a value keeps
        // its own spaces. In "installed nirp arg=two words" they are at 9 and 14, which gives the
        // tool nirp and the entry "arg=two words".
        const qsizetype space1 = line.indexOf(' ');
        const qsizetype space2 = line.indexOf(' ', space1 + 1);
        // The piece after the last line break is empty and has no spaces, so it is dropped here.
        if (space1 < 0 || space2 < 0)
            continue;
        const QByteArray label = line.left(space1);
        const QString tool = QString::fromUtf8(line.mid(space1 + 1, space2 - space1 - 1));
        const QString entry = QString::fromUtf8(line.mid(space2 + 1));
        // Splitting at the first equals sign leaves later ones in the value. A key that is not
        // handled below, such as argc, is passed over.
        const qsizetype eq = entry.indexOf(u'=');
        const QString key = entry.left(eq);
        const QString value = entry.mid(eq + 1);
        // Later cwd and arg lines are added to the newest call. This relies on the programs
        // running one after another, so that their lines do not mix.
        if (key == u"pid"_s) {
            Call c;
            c.label = label;
            c.tool = tool;
            c.pid = value.toLongLong();
            calls.append(c);
        } else if (!calls.isEmpty() && key == u"cwd"_s) {
            calls.last().cwd = value;
        } else if (!calls.isEmpty() && key == u"arg"_s) {
            calls.last().args.append(value);
        }
    }
    return calls;
}

// Resolves symbolic links, and gives an empty string for a path that does not exist. The temporary
// folder may be reached through a link, and pwd in a fake may print another spelling of the same
// folder, so working folders are compared in this form.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// An exitCode of -1 means the program did not start and -2 that it crashed or was ended by a
// signal. Neither can be taken for a real exit code, which lies between 0 and 255.
struct Result
{
    int exitCode = -1;
    qint64 pid = 0;
    QString out;
    QString err;
};

Result runLauncher(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   const QString &workDir)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(10000))
        return r;
    // Read before the wait, because QProcess gives 0 once the process has ended. A program that
    // replaces the launcher through exec keeps this id, so it can be compared with the pid in the
    // log.
    r.pid = p.processId();
    // A child that reads standard input now gets end of file instead of waiting for text until the
    // timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A sandbox: a fake home, a log, an installed-style tree (app/bin with the launcher, app/libexec/nirp), a bin
// folder put on PATH, a folder of links to the few system commands the scripts use (the rest of PATH), and a
// neutral working folder to start the launcher from.
struct Sandbox
{
    // Deletes the whole tree when the Sandbox goes out of scope, also when a failed check returns
    // from the test early.
    QTemporaryDir tmp;
    QString root() const { return tmp.path(); }
    QString log() const { return root() + u"/fake.log"_s; }
    QString pathBin() const { return root() + u"/path bin"_s; }
    QString systemBin() const { return root() + u"/system bin"_s; }
    QString appBin() const { return root() + u"/app/bin"_s; }
    QString appLibexec() const { return root() + u"/app/libexec/nirp"_s; }
    QString launcher() const { return appBin() + u"/nirp"_s; }
    QString elsewhere() const { return root() + u"/elsewhere"_s; }

    // Has to succeed before the sandbox is used: the path methods above only build names, and the
    // folders and links behind them are made here. The first step that fails ends it with false.
    bool setUp()
    {
        if (!tmp.isValid())
            return false;
        for (const QString &d : {pathBin(), systemBin(), appBin(), appLibexec(), elsewhere()})
            if (!QDir().mkpath(d))
                return false;
        // The commands are looked up on the test's own PATH and linked into the sandbox. If the
        // launcher or a fake script comes to need another external command, it must be added here,
        // or the script will not find it.
        for (const QString &tool : {u"readlink"_s, u"dirname"_s, u"mkdir"_s, u"cat"_s}) {
            const QString real = QStandardPaths::findExecutable(tool);
            if (real.isEmpty() || !QFile::link(real, systemBin() + u'/' + tool))
                return false;
        }
        // The launcher is copied because it follows links to find its own folder: a link would
        // lead it out of the sandbox to the build tree. The target of nirp-launch is relative, so
        // it resolves to the copy beside it.
        return QFile::copy(plainLauncher, launcher()) && QFile::link(u"nirp"_s, appBin() + u"/nirp-launch"_s);
    }

    QProcessEnvironment env(const QString &home) const
    {
        // Starts empty instead of from the system environment, so an XDG_DATA_HOME set on the
        // machine cannot reach the launcher. A null home leaves HOME unset.
        QProcessEnvironment e;
        e.insert(u"PATH"_s, pathBin() + u':' + systemBin());
        e.insert(u"NIRP_FAKE_LOG"_s, log());
        if (!home.isNull())
            e.insert(u"HOME"_s, home);
        return e;
    }
};

QStringList entries(const QString &dir)
{
    // Hidden entries are listed too, so a stray .local folder is noticed where a test expects an
    // empty folder.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Qt Test runs each test slot once for each row of the matching _data slot. A run builds its own
// Sandbox, so rows do not see each other's files; the configured tools folder used by toolLookup
// lies outside it and is cleared there by hand.
class TestLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAndSecondRun_data();
    void firstAndSecondRun();
    void toolLookup_data();
    void toolLookup();
    void options_data();
    void options();
    void say_data();
    void say();
    void autostart_data();
    void autostart();
    void failures_data();
    void failures();
    void prepareInFront_data();
    void prepareInFront();
};

void TestLauncher::firstAndSecondRun_data()
{
    QTest::addColumn<QString>("homeName");
    // null: XDG_DATA_HOME unset; otherwise its value, relative to the sandbox when it starts with "@".
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected"); // the working folder, relative to the sandbox

    QTest::newRow("XDG_DATA_HOME set") << u"home"_s << u"@data"_s << u"data/nirp"_s;
    QTest::newRow("XDG_DATA_HOME unset") << u"home"_s << QString() << u"home/.local/share/nirp"_s;
    QTest::newRow("XDG_DATA_HOME empty") << u"home"_s << u""_s << u"home/.local/share/nirp"_s;
    // Handed over unchanged, as it has no "@". If the launcher used it, rel/data would appear in
    // the folder it was started from, and the check that this folder stays empty would fail.
    QTest::newRow("relative XDG_DATA_HOME ignored") << u"home"_s << u"rel/data"_s << u"home/.local/share/nirp"_s;
    QTest::newRow("spaces") << u"my home"_s << u"@my data dir"_s << u"my data dir/nirp"_s;
    QTest::newRow("spaces in HOME") << u"my home dir"_s << QString() << u"my home dir/.local/share/nirp"_s;
    // The expected folder holds the same characters, so any expansion by the shell would change
    // the name and fail the comparison with the setup argument.
    QTest::newRow("shell characters") << u"home"_s << u"@it's $(touch pwned) `touch pwned` * ? [a] \\ \"q\""_s
                                      << u"it's $(touch pwned) `touch pwned` * ? [a] \\ \"q\"/nirp"_s;
    QTest::newRow("non-ASCII") << u"ホーム"_s << u"@データ"_s << u"データ/nirp"_s;
}

void TestLauncher::firstAndSecondRun()
{
    QFETCH(QString, homeName);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);

    Sandbox box;
    QVERIFY(box.setUp());
    // The voices go on PATH and not beside the launcher, so these rows also go through the PATH
    // search.
    placeFakes(box.appLibexec(), box.pathBin(), "installed");
    const QString home = box.root() + u'/' + homeName;
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment env = box.env(home);
    // isNull, not isEmpty, keeps an unset variable apart from one that is set to nothing. For
    // "@data" the mark is cut off and the value becomes the sandbox root followed by /data.
    if (!xdg.isNull())
        env.insert(u"XDG_DATA_HOME"_s, xdg.startsWith(u'@') ? box.root() + u'/' + xdg.mid(1) : xdg);
    const QString dir = box.root() + u'/' + expected;

    for (int run = 1; run <= 2; ++run) {
        // Each run starts with no log, so the count of two calls below is for that run alone.
        QFile::remove(box.log());
        const Result r = runLauncher(box.launcher(), {}, env, box.elsewhere());
        QVERIFY2(r.exitCode == 0, qPrintable(u"run %1: exit %2: %3"_s.arg(run).arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(QFileInfo(dir).isDir());

        const QList<Call> calls = readLog(box.log());
        QCOMPARE(calls.size(), 2);
        // Voices first, on the working folder, by its absolute path.
        QCOMPARE(calls[0].tool, u"nirp-voices"_s);
        QCOMPARE(calls[0].args, (QStringList{u"setup"_s, dir}));
        // Then the clock itself, in place of the launcher, in that folder, with no arguments.
        QCOMPARE(calls[1].tool, u"nirp"_s);
        QCOMPARE(canonical(calls[1].cwd), canonical(dir));
        QCOMPARE(calls[1].args, QStringList());
        // The same process id shows that the launcher became the clock through exec and did not
        // stay behind as its parent.
        QCOMPARE(calls[1].pid, r.pid);

        if (run == 1) {
            QCOMPARE(readFile(dir + u"/nirp01.ini"_s), QByteArray("*ClockType\r\nDigital\r\n"));
            // Puts the user's settings in place of the starter file between the runs, so the
            // second run has something to preserve. The fake nirp-voices leaves an existing file
            // alone, so a change found after the loop would come from the launcher itself.
            QVERIFY(writeFile(dir + u"/nirp01.ini"_s, userIni));
        }
    }
    QCOMPARE(readFile(dir + u"/nirp01.ini"_s), userIni);
    QCOMPARE(entries(dir), (QStringList{u"English"_s, u"nirp01.ini"_s}));
    // Nothing lands in the folder the launcher was started from, and no quoted text ran.
    QCOMPARE(entries(box.elsewhere()), QStringList());
    QVERIFY(!QFileInfo::exists(box.root() + u"/pwned"_s));
    QVERIFY(!QFileInfo::exists(dir + u"/pwned"_s));
}

void TestLauncher::toolLookup_data()
{
    QTest::addColumn<bool>("configured");    // the build-tree launcher, else the installed kind in app/bin
    QTest::addColumn<QString>("invocation"); // "absolute", "via PATH", "relative", "nirp-launch", "link elsewhere"
    QTest::addColumn<bool>("fakesConfigured");
    QTest::addColumn<bool>("voicesBeside"); // a nirp-voices beside the launcher
    QTest::addColumn<bool>("voicesOnPath");
    QTest::addColumn<QByteArray>("expectedVoices"); // label of the nirp-voices that runs
    QTest::addColumn<QByteArray>("expectedClock");

    QTest::newRow("voices beside win over PATH")
        << false << u"absolute"_s << false << true << true << QByteArray("beside") << QByteArray("installed");
    QTest::newRow("voices on PATH when none beside")
        << false << u"absolute"_s << false << false << true << QByteArray("path") << QByteArray("installed");
    QTest::newRow("launcher found on PATH")
        << false << u"via PATH"_s << false << true << false << QByteArray("beside") << QByteArray("installed");
    QTest::newRow("launcher started by relative path")
        << false << u"relative"_s << false << true << false << QByteArray("beside") << QByteArray("installed");
    QTest::newRow("started as nirp-launch")
        << false << u"nirp-launch"_s << false << true << false << QByteArray("beside") << QByteArray("installed");
    QTest::newRow("through a link in another folder")
        << false << u"link elsewhere"_s << false << true << false << QByteArray("beside") << QByteArray("installed");
    QTest::newRow("configured paths win")
        << true << u"absolute"_s << true << false << true << QByteArray("configured") << QByteArray("configured");
    // Only the clock and nirp-say are placed at the configured paths, so the launcher has to turn
    // to PATH for the voices while it keeps the configured clock.
    QTest::newRow("configured voices missing, PATH used")
        << true << u"absolute"_s << false << false << true << QByteArray("path") << QByteArray("configured");
}

void TestLauncher::toolLookup()
{
    QFETCH(bool, configured);
    QFETCH(QString, invocation);
    QFETCH(bool, fakesConfigured);
    QFETCH(bool, voicesBeside);
    QFETCH(bool, voicesOnPath);
    QFETCH(QByteArray, expectedVoices);
    QFETCH(QByteArray, expectedClock);

    Sandbox box;
    QVERIFY(box.setUp());
    const QString home = box.root() + u"/home"_s;
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment env = box.env(home);

    // The configured tools folder is shared by every run of this test, so clear it first.
    QDir(configuredTools).removeRecursively();
    // A failed QVERIFY or QCOMPARE returns from the function at once, so the folder is removed by
    // a guard and not by a last statement. Left in place, its programs would still be there for
    // the next user of the configured launcher.
    const auto cleanup = qScopeGuard([] { QDir(configuredTools).removeRecursively(); });
    if (configured)
        placeFakes(configuredTools, configuredTools, "configured", fakesConfigured ? AllTools : ClockTool | SayTool);
    else
        placeFakes(box.appLibexec(), box.appBin(), "installed", ClockTool | SayTool);
    if (!configured && voicesBeside)
        placeFakes(box.appLibexec(), box.appBin(), "beside", VoicesTool);
    // Places a clock and a nirp-say on PATH as well as the voices. A launcher that took its clock
    // from PATH would log the label path and fail the check of expectedClock.
    if (voicesOnPath)
        placeFakes(box.pathBin(), box.pathBin(), "path");

    const QString launcher = configured ? configuredLauncher : box.launcher();
    const QString launcherFolder = QFileInfo(launcher).absolutePath();
    Result r;
    if (invocation == u"via PATH"_s) {
        // Put in front, so the shell finds the launcher before the fake clock of the same name
        // that pathBin may hold.
        env.insert(u"PATH"_s, launcherFolder + u':' + env.value(u"PATH"_s));
        r = runLauncher(u"/bin/sh"_s, {u"-c"_s, u"exec nirp"_s}, env, box.elsewhere());
    } else if (invocation == u"relative"_s) {
        r = runLauncher(u"/bin/sh"_s, {u"-c"_s, u"exec ./nirp"_s}, env, launcherFolder);
    } else if (invocation == u"nirp-launch"_s) {
        r = runLauncher(launcherFolder + u"/nirp-launch"_s, {}, env, box.elsewhere());
    } else if (invocation == u"link elsewhere"_s) {
        // The link's folder has neither voices nor a libexec beside it, so the lookup works only
        // if the launcher resolves the link to its real place first.
        const QString link = home + u"/bin/nirp"_s;
        QVERIFY(QDir().mkpath(home + u"/bin"_s));
        QVERIFY(QFile::link(launcher, link));
        r = runLauncher(link, {}, env, box.elsewhere());
    } else {
        r = runLauncher(launcher, {}, env, box.elsewhere());
    }
    QVERIFY2(r.exitCode == 0, qPrintable(u"exit %1: %2"_s.arg(r.exitCode).arg(r.err)));

    const QString dir = home + u"/.local/share/nirp"_s;
    const QList<Call> calls = readLog(box.log());
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].tool, u"nirp-voices"_s);
    QCOMPARE(calls[0].label, expectedVoices);
    QCOMPARE(calls[0].args, (QStringList{u"setup"_s, dir}));
    QCOMPARE(calls[1].tool, u"nirp"_s);
    QCOMPARE(calls[1].label, expectedClock);
    QCOMPARE(canonical(calls[1].cwd), canonical(dir));
}

void TestLauncher::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("expectedExit");
    QTest::addColumn<QString>("expectedOut"); // the start of standard output
    QTest::addColumn<QString>("expectedErr"); // a part of standard error; empty: nothing on it

    QTest::newRow("--help") << QStringList{u"--help"_s} << 0
                            << u"Usage: nirp [--say | --autostart on|off | --help | --version]\n"_s << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << u"Usage: nirp "_s << QString();
    // NIRP_VERSION is joined to its neighbours at compile time, so it has to be defined as a
    // string literal.
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"nirp " NIRP_VERSION "\n"_s << QString();
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << 2 << QString()
                                    << u"nirp: unknown option: --bogus\nUsage: nirp "_s;
    QTest::newRow("a plain word") << QStringList{u"two words"_s} << 2 << QString()
                                  << u"nirp: unknown option: two words"_s;
    // Both options are valid on their own, so the row shows that the number of arguments is
    // checked too.
    QTest::newRow("two options") << QStringList{u"--say"_s, u"--help"_s} << 2 << QString()
                                 << u"nirp: too many arguments"_s;
    QTest::newRow("--autostart without on or off") << QStringList{u"--autostart"_s, u"yes"_s} << 2 << QString()
                                                   << u"nirp: --autostart takes on or off, not: yes"_s;
}

void TestLauncher::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, expectedExit);
    QFETCH(QString, expectedOut);
    QFETCH(QString, expectedErr);

    Sandbox box;
    QVERIFY(box.setUp());
    // The programs are all there, so one started by mistake would leave a line in the log instead
    // of failing unseen.
    placeFakes(box.appLibexec(), box.appBin(), "installed");
    const QString home = box.root() + u"/home"_s;
    QVERIFY(QDir().mkpath(home));

    const Result r = runLauncher(box.launcher(), args, box.env(home), box.elsewhere());
    QCOMPARE(r.exitCode, expectedExit);
    if (expectedOut.isEmpty())
        QCOMPARE(r.out, QString());
    else
        QVERIFY2(r.out.startsWith(expectedOut), qPrintable(r.out));
    if (expectedErr.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(expectedErr), qPrintable(r.err));
    // An option that only answers neither prepares a folder nor starts anything.
    QVERIFY(readLog(box.log()).isEmpty());
    // The default data folder lies under home, so even a bare .local would show here that a folder
    // was prepared.
    QCOMPARE(entries(home), QStringList());
}

void TestLauncher::say_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("sayPresent");
    QTest::addColumn<int>("expectedExit");
    QTest::addColumn<QString>("message");

    QTest::newRow("speaks in the working folder") << true << true << 0 << QString();
    QTest::newRow("no working folder yet") << false << true << 1 << u"does not exist yet"_s;
    // 127 is the shell's usual exit code for a command that is not found. The folder exists in
    // this row, so the missing program is the only reason to fail.
    QTest::newRow("no nirp-say") << true << false << 127 << u"cannot find the program nirp-say"_s;
}

void TestLauncher::say()
{
    QFETCH(bool, folderExists);
    QFETCH(bool, sayPresent);
    QFETCH(int, expectedExit);
    QFETCH(QString, message);

    Sandbox box;
    QVERIFY(box.setUp());
    placeFakes(box.appLibexec(), box.appBin(), "installed", sayPresent ? AllTools : ClockTool | VoicesTool);
    const QString home = box.root() + u"/home"_s;
    const QString dir = home + u"/.local/share/nirp"_s;
    // mkpath makes the parents as well: either the whole working folder is there beforehand or
    // just the home above it.
    QVERIFY(QDir().mkpath(folderExists ? dir : home));
    if (folderExists)
        QVERIFY(writeFile(dir + u"/nirp01.ini"_s, userIni));

    const Result r = runLauncher(box.launcher(), {u"--say"_s}, box.env(home), box.elsewhere());
    QCOMPARE(r.exitCode, expectedExit);
    const QList<Call> calls = readLog(box.log());
    if (message.isEmpty()) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // nirp-say alone, in place of the launcher, in the working folder; no voices are made first.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].tool, u"nirp-say"_s);
        QCOMPARE(calls[0].args, QStringList());
        QCOMPARE(canonical(calls[0].cwd), canonical(dir));
        QCOMPARE(calls[0].pid, r.pid);
    } else {
        QVERIFY2(r.err.startsWith(u"nirp: "_s) && r.err.contains(message), qPrintable(r.err));
        QVERIFY(calls.isEmpty());
    }
    // Speaking never creates the folder or touches the settings.
    QCOMPARE(QFileInfo::exists(dir), folderExists);
    if (folderExists)
        QCOMPARE(readFile(dir + u"/nirp01.ini"_s), userIni);
}

void TestLauncher::autostart_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("on") << u"on"_s;
    QTest::newRow("off") << u"off"_s;
}

void TestLauncher::autostart()
{
    QFETCH(QString, value);
    Sandbox box;
    QVERIFY(box.setUp());
    placeFakes(box.appLibexec(), box.appBin(), "installed");
    const QString home = box.root() + u"/home"_s;
    const QString dir = home + u"/.local/share/nirp"_s;
    // Only the home is made here. The working folder is left to the launcher, so the cwd check
    // below also shows that it was created before the program started.
    QVERIFY(QDir().mkpath(home));

    const Result r = runLauncher(box.launcher(), {u"--autostart"_s, value}, box.env(home), box.elsewhere());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The clock program alone, in place of the launcher, in the working folder the entry will start it in.
    const QList<Call> calls = readLog(box.log());
    // A single call means that no setup ran, although nirp-voices is present beside the launcher.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].tool, u"nirp"_s);
    QCOMPARE(calls[0].args, (QStringList{u"--autostart"_s, value}));
    QCOMPARE(canonical(calls[0].cwd), canonical(dir));
    QCOMPARE(calls[0].pid, r.pid);
}

void TestLauncher::failures_data()
{
    QTest::addColumn<bool>("clockPresent");
    QTest::addColumn<bool>("voicesPresent");
    QTest::addColumn<bool>("setupFails");
    QTest::addColumn<QString>("home"); // "home", "none" (HOME and XDG_DATA_HOME unset) or "file" (data folder blocked)
    QTest::addColumn<int>("expectedExit");
    QTest::addColumn<bool>("clockStarts");
    QTest::addColumn<QString>("message");

    // A missing clock ends the launcher, while missing or failing voices only bring a message and
    // the clock still starts. In those rows the expected exit code 0 is the clock's own, since it
    // has replaced the launcher.
    QTest::newRow("no clock") << false << true << false << u"home"_s << 127 << false
                              << u"cannot find the clock program"_s;
    QTest::newRow("no nirp-voices: clock starts anyway")
        << true << false << false << u"home"_s << 0 << true << u"cannot find nirp-voices"_s;
    QTest::newRow("setup fails: clock starts anyway")
        << true << true << true << u"home"_s << 0 << true << u"nirp-voices could not prepare"_s;
    QTest::newRow("no HOME, no XDG_DATA_HOME")
        << true << true << false << u"none"_s << 1 << false << u"neither XDG_DATA_HOME nor HOME"_s;
    QTest::newRow("data folder cannot be made")
        << true << true << false << u"file"_s << 1 << false << u"cannot create the folder"_s;
}

void TestLauncher::failures()
{
    QFETCH(bool, clockPresent);
    QFETCH(bool, voicesPresent);
    QFETCH(bool, setupFails);
    QFETCH(QString, home);
    QFETCH(int, expectedExit);
    QFETCH(bool, clockStarts);
    QFETCH(QString, message);

    Sandbox box;
    QVERIFY(box.setUp());
    placeFakes(box.appLibexec(), box.pathBin(), "installed",
               SayTool | (clockPresent ? ClockTool : 0) | (voicesPresent ? VoicesTool : 0));
    const QString homeDir = box.root() + u"/home"_s;
    QVERIFY(QDir().mkpath(homeDir));
    // The null string makes env leave HOME out. With XDG_DATA_HOME not set either, the launcher
    // has no place for a working folder.
    QProcessEnvironment env = box.env(home == u"none"_s ? QString() : homeDir);
    if (home == u"file"_s) {
        // A regular file stands where the data folder should be, so making nirp below it fails for
        // every user; a folder without write permission would not stop root. HOME is still valid
        // here, and the expected exit code 1 means that the launcher does not fall back to it.
        QVERIFY(writeFile(box.root() + u"/plain file"_s, "x"));
        env.insert(u"XDG_DATA_HOME"_s, box.root() + u"/plain file"_s);
    }
    if (setupFails)
        env.insert(u"NIRP_FAKE_SETUP_FAILS"_s, u"1"_s);

    const Result r = runLauncher(box.launcher(), {}, env, box.elsewhere());
    QCOMPARE(r.exitCode, expectedExit);
    QVERIFY2(r.err.contains(u"nirp: "_s + message), qPrintable(r.err));

    const QList<Call> calls = readLog(box.log());
    // Looks for the clock by name, because the number of calls varies: a failing setup is logged
    // before the clock, while without nirp-voices the clock is the only call.
    bool clockRan = false;
    for (const Call &c : calls)
        clockRan = clockRan || c.tool == u"nirp"_s;
    QCOMPARE(clockRan, clockStarts);
    if (clockStarts) {
        // Reached only after the check above has found a clock call, so the list is not empty and
        // last() is valid. The clock has to be the final call, as nothing can follow it once it
        // has replaced the launcher.
        const QString dir = homeDir + u"/.local/share/nirp"_s;
        QCOMPARE(canonical(calls.last().cwd), canonical(dir));
        QCOMPARE(calls.last().pid, r.pid);
    }
    if (home == u"none"_s)
        QVERIFY(calls.isEmpty());
    // Without a clock to start there is nothing to prepare a folder for.
    if (!clockPresent) {
        QVERIFY(calls.isEmpty());
        // Shows the order inside the launcher: it looks for the clock before it makes any part of
        // the data folder.
        QVERIFY(!QFileInfo::exists(homeDir + u"/.local"_s));
    }
}

void TestLauncher::prepareInFront_data()
{
    QTest::addColumn<bool>("stampHolds");
    QTest::addColumn<bool>("setupFails");
    QTest::addColumn<bool>("voicesRun");
    QTest::addColumn<QString>("message");
    QTest::newRow("stamp holds: nirp-voices does not run") << true << false << false << QString();
    QTest::newRow("stamp does not hold: nirp-prepare becomes nirp-voices setup") << false << false << true << QString();
    // nirp-prepare has become nirp-voices by then, so the launcher sees exit code 3 from the
    // process it started as nirp-prepare and reports it under the name nirp-voices.
    QTest::newRow("setup fails: clock starts anyway") << false << true << true << u"nirp-voices could not prepare"_s;
}

void TestLauncher::prepareInFront()
{
    QFETCH(bool, stampHolds);
    QFETCH(bool, setupFails);
    QFETCH(bool, voicesRun);
    QFETCH(QString, message);

    Sandbox box;
    QVERIFY(box.setUp());
    // AllTools | PrepareTool is 7 | 8 = 15. nirp-prepare lands beside the clock, and its presence
    // there is what makes the launcher call it instead of nirp-voices.
    placeFakes(box.appLibexec(), box.pathBin(), "installed", AllTools | PrepareTool);
    const QString home = box.root() + u"/home"_s;
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment env = box.env(home);
    if (stampHolds)
        env.insert(u"NIRP_FAKE_STAMP_HOLDS"_s, u"1"_s);
    if (setupFails)
        env.insert(u"NIRP_FAKE_SETUP_FAILS"_s, u"1"_s);
    const QString dir = home + u"/.local/share/nirp"_s;

    const Result r = runLauncher(box.launcher(), {}, env, box.elsewhere());
    QCOMPARE(r.exitCode, 0);
    if (message.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else
        QVERIFY2(r.err.contains(u"nirp: "_s + message), qPrintable(r.err));

    const QList<Call> calls = readLog(box.log());
    // Three calls are nirp-prepare, nirp-voices and the clock; two means nirp-voices was left out.
    // The row with the failing setup also has three, since the fake logs its start before it
    // fails.
    QCOMPARE(calls.size(), voicesRun ? 3 : 2);
    // nirp-prepare is given the nirp-voices the launcher found and the working folder, by absolute paths.
    QCOMPARE(calls[0].tool, u"nirp-prepare"_s);
    QCOMPARE(calls[0].args, (QStringList{box.pathBin() + u"/nirp-voices"_s, dir}));
    if (voicesRun) {
        QCOMPARE(calls[1].tool, u"nirp-voices"_s);
        QCOMPARE(calls[1].args, (QStringList{u"setup"_s, dir}));
        // Equal ids show that nirp-prepare was replaced through exec and did not start nirp-voices
        // as a child.
        QCOMPARE(calls[1].pid, calls[0].pid);
    }
    QCOMPARE(calls.last().tool, u"nirp"_s);
    QCOMPARE(canonical(calls.last().cwd), canonical(dir));
    // The clock has the launcher's own id, so the launcher ran nirp-prepare as a child, waited for
    // it, and only then gave up its place.
    QCOMPARE(calls.last().pid, r.pid);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
