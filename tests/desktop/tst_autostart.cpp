// Starting at login: where the autostart entry goes, what it says (byte for byte), switching it on, off and
// on again in folders whose names hold spaces or bytes that are not UTF-8, and `nirp --autostart` of the real
// clock program, whose entry desktop-file-validate accepts.

#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Begins with a slash because it is appended to a config folder. Paths stay bytes throughout,
// since a folder's name need not be valid UTF-8 and could not survive a QString.
const QByteArray Entry = "/autostart/io.github.nirp.Nirp.desktop";

// lstat takes the bytes as they are and does not follow links, so a link that leads nowhere counts
// as there too. Any failure reads as "not there".
bool exists(const QByteArray &path)
{
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0;
}

// A file that cannot be opened gives the same empty text as an empty one; either way a comparison
// with an expected entry fails.
QByteArray contents(const QByteArray &path)
{
    QByteArray text;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    // Reads up to 4096 bytes a turn and ends at 0, the end of the file, or at -1, an error.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(fd);
    return text;
}

// Puts both values in unchanged, so callers pass them already quoted and escaped. The order of the
// lines and the last line break count, because entries are compared whole.
QByteArray expectedEntry(const QByteArray &exec, const QByteArray &path)
{
    return "[Desktop Entry]\nType=Application\nName=Nirp\nComment=Talking desk clock\nExec=" + exec + "\nPath=" + path +
           "\nIcon=nirp\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

} // namespace

// The tests follow an entry's life: autostartPath says where it goes, autostartEntry makes its
// text, setAutostart writes or removes it, autostartOn reads it back, and clockOption does the
// same through the real program. Errors are texts: setAutostart returns an empty string on
// success, and autostartEntry returns no bytes and fills its last argument when it refuses.
class TestAutostart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void path_data();
    void path();
    void entry_data();
    void entry();
    void hiddenEntry();
    void refusedPaths_data();
    void refusedPaths();
    void onOffOnAgain_data();
    void onOffOnAgain();
    void switchedOffByTheSession_data();
    void switchedOffByTheSession();
    void clockOption_data();
    void clockOption();
};

void TestAutostart::path_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/x/cfg") << QByteArray("/home/u") << "/x/cfg" + Entry;
    QTest::newRow("unset") << QByteArray() << QByteArray("/home/u") << "/home/u/.config" + Entry;
    QTest::newRow("relative: ignored") << QByteArray("cfg") << QByteArray("/home/u") << "/home/u/.config" + Entry;
    // Both slashes are dropped, as Entry brings its own.
    QTest::newRow("trailing slashes") << QByteArray("/x/cfg//") << QByteArray("/home/u") << "/x/cfg" + Entry;
    QTest::newRow("spaces") << QByteArray("/x/my config") << QByteArray() << "/x/my config" + Entry;
    // The g ends the escape \xfe, as it is no hex digit; a letter from a to f there would be read
    // as part of the byte.
    QTest::newRow("not UTF-8") << QByteArray("/x/c\xff\xfeg") << QByteArray() << "/x/c\xff\xfeg" + Entry;
    // With neither variable there is no place for an entry, and the path is empty.
    QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray();
}

void TestAutostart::path()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    QCOMPARE(autostartPath(xdgConfigHome, home), expected);
}

void TestAutostart::entry_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("folder");
    // The program and the folder are escaped by different rules. In the program a backslash is
    // escaped for the quotes and then doubled for the string value, so \d is written with four
    // backslashes; in the folder it is only doubled, so /h/\x becomes /h/\\x.
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QByteArray("/usr/libexec/nirp/nirp") << QByteArray("/home/u/.local/share/nirp")
                           << expectedEntry("\"/usr/libexec/nirp/nirp\"", "/home/u/.local/share/nirp");
    QTest::newRow("spaces") << QByteArray("/opt/my apps/nirp") << QByteArray("/home/u/my data/nirp")
                            << expectedEntry("\"/opt/my apps/nirp\"", "/home/u/my data/nirp");
    // In the quotes ", `, $ and \ are escaped by a backslash, which the string value doubles; % is doubled.
    QTest::newRow("characters to escape")
        << QByteArray("/o/\"a\" `b` $c \\d 100%/nirp") << QByteArray("/h/\\x")
        << expectedEntry("\"/o/\\\\\"a\\\\\" \\\\`b\\\\` \\\\$c \\\\\\\\d 100%%/nirp\"", "/h/\\\\x");
    QTest::newRow("UTF-8") << QByteArray("/opt/n\xc3\xafrp/nirp") << QByteArray("/home/j\xc3\xb6rg")
                           << expectedEntry("\"/opt/n\xc3\xafrp/nirp\"", "/home/j\xc3\xb6rg");
    // Blanks after the equals sign are dropped when an entry is read, so a leading one must be
    // written as \s. The program needs no such care, as it stands in quotes.
    QTest::newRow("a folder that starts with a blank")
        << QByteArray("/usr/bin/nirp") << QByteArray(" x") << expectedEntry("\"/usr/bin/nirp\"", "\\sx");
}

void TestAutostart::hiddenEntry()
{
    QString why;
    // The option stands outside the quotes; inside them it would be part of the program's name.
    QCOMPARE(autostartEntry("/opt/my apps/nirp", "/home/u", true, why),
             expectedEntry("\"/opt/my apps/nirp\" --hidden", "/home/u"));
    char program[] = "nirp";
    char hidden[] = "--hidden";
    char other[] = "--say";
    char *withHidden[] = {program, hidden};
    char *withOther[] = {program, other};
    QVERIFY(startsHidden(2, withHidden));
    QVERIFY(!startsHidden(2, withOther));
    // The array still holds --hidden, but a count of 1 says it is not there: the count must be
    // obeyed, not the array.
    QVERIFY(!startsHidden(1, withHidden));
}

void TestAutostart::entry()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, expected);
    QString why;
    QCOMPARE(autostartEntry(program, folder, false, why), expected);
    // A reason is given only for a refusal.
    QCOMPARE(why, QString());
}

void TestAutostart::refusedPaths_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("folder not UTF-8") << QByteArray("/usr/bin/nirp") << QByteArray("/home/\xff");
    // The byte \xc3 opens a two-byte character, and the slash after it cannot complete one.
    QTest::newRow("program not UTF-8") << QByteArray("/opt/\xc3/nirp") << QByteArray("/home/u");
    // A line break would end the Path line early and turn the rest of the name into a line of its
    // own.
    QTest::newRow("a line break") << QByteArray("/usr/bin/nirp") << QByteArray("/home/a\nb");
}

void TestAutostart::refusedPaths()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, folder);
    QString why;
    QCOMPARE(autostartEntry(program, folder, false, why), QByteArray());
    QVERIFY(why.contains(u"cannot be written in a desktop entry"_s));
    // Nothing is written for such a path.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + Entry;
    // Here success would be the empty string, so the test asks for a message.
    QVERIFY(!setAutostart(true, path, program, folder).isEmpty());
    QVERIFY(!exists(path));
}

void TestAutostart::onOffOnAgain_data()
{
    QTest::addColumn<QByteArray>("configName"); // the config folder's name inside a temporary folder
    QTest::newRow("plain") << QByteArray("config");
    QTest::newRow("spaces") << QByteArray("my config folder");
    QTest::newRow("not UTF-8") << QByteArray("c\xff\xfe nf");
}

void TestAutostart::onOffOnAgain()
{
    QFETCH(QByteArray, configName);
    QTemporaryDir dir;
    // Joined as bytes, since QTemporaryDir::filePath takes a QString and could not carry the name
    // that is not UTF-8.
    const QByteArray config = QFile::encodeName(dir.path()) + '/' + configName;
    const QByteArray path = autostartPath(config, {});
    const QByteArray program = "/usr/libexec/nirp/nirp";
    const QByteArray folder = "/home/u/.local/share/nirp";
    const QByteArray expected = expectedEntry("\"/usr/libexec/nirp/nirp\"", "/home/u/.local/share/nirp");

    // Until asked, nothing; switching off what is not there is no error.
    QVERIFY(!autostartOn(path));
    QCOMPARE(setAutostart(false, path, program, folder), QString());
    // Neither asking nor switching off may create the config folder.
    QVERIFY(!exists(config));

    struct Step
    {
        bool on;
    };
    // The second "on" in a row checks that an existing entry is written again without error or
    // change. The steps end with "on" because the checks below need the entry and its folders in
    // place.
    for (const Step step : {Step{true}, Step{false}, Step{true}, Step{true}}) {
        QCOMPARE(setAutostart(step.on, path, program, folder), QString());
        QCOMPARE(autostartOn(path), step.on);
        // Off means that the file is removed, not that it is marked as disabled.
        QCOMPARE(exists(path), step.on);
        if (step.on)
            QCOMPARE(contents(path), expected);
    }
    // The folders made on the way are the user's alone; no temporary file is left beside the entry.
    struct stat st
    {
    };
    QVERIFY(::stat(config.constData(), &st) == 0);
    // The mask leaves the permission bits and drops those for the file's type.
    QCOMPARE(st.st_mode & 0777, 0700u);
    QDir autostartDir(QFile::decodeName(path.left(path.lastIndexOf('/'))));
    // Qt can list the folder only if its name comes back unchanged from decoding and encoding. For
    // the row that is not UTF-8 it does not, and the listing is skipped.
    if (QFile::encodeName(autostartDir.path()) == path.left(path.lastIndexOf('/')))
        QCOMPARE(autostartDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"io.github.nirp.Nirp.desktop"_s});
    // Qt cannot name a folder that is not UTF-8: cleared here, by its bytes.
    QCOMPARE(setAutostart(false, path, program, folder), QString());
    // rmdir takes only empty folders, so the entry goes first and the inner folder before the
    // outer. Its success also shows that nothing was left beside the entry, even in the row where
    // the listing was skipped.
    QCOMPARE(::rmdir(path.left(path.lastIndexOf('/')).constData()), 0);
    QCOMPARE(::rmdir(config.constData()), 0);
}

void TestAutostart::switchedOffByTheSession_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("on");
    QTest::newRow("as written") << QByteArray("X-GNOME-Autostart-enabled=true") << true;
    QTest::newRow("GNOME's switch off") << QByteArray("X-GNOME-Autostart-enabled=false") << false;
    // This and the row above are two ways to switch an entry off and leave the file there, so
    // autostartOn must read the text and not just look for the file.
    QTest::newRow("hidden") << QByteArray("Hidden=true") << false;
}

void TestAutostart::switchedOffByTheSession()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    QTemporaryDir dir;
    QFile f(dir.filePath(u"entry.desktop"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=nirp\n" + line + '\n');
    // QFile buffers what is written; closing it puts the text on disk before autostartOn reads it.
    f.close();
    QCOMPARE(autostartOn(QFile::encodeName(f.fileName())), on);
}

void TestAutostart::clockOption_data()
{
    QTest::addColumn<QString>("folderName"); // the working folder's name
    QTest::newRow("plain") << u"nirp"_s;
    // In Path neither quotes nor % are escaped, so the check below expects this name as it stands.
    QTest::newRow("spaces and quotes") << u"my \"nirp\" 100%"_s;
}

void TestAutostart::clockOption()
{
    QFETCH(QString, folderName);
    QTemporaryDir dir;
    const QString work = dir.filePath(folderName);
    QVERIFY(QDir().mkpath(work));
    const QString config = dir.filePath(u"config"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the program away from the autostart folder of the user who runs the test. The folder
    // does not exist yet; the program has to make it.
    env.insert(u"XDG_CONFIG_HOME"_s, config);
    const QString path = config + QString::fromLatin1(Entry);
    auto run = [&](const QStringList &args) {
        QProcess clock;
        clock.setProcessEnvironment(env);
        clock.setWorkingDirectory(work);
        clock.start(QString::fromUtf8(NIRP_CLOCK_PATH), args);
        clock.waitForFinished(30000);
        // A crash becomes -1, which matches none of the exit codes expected below.
        return clock.exitStatus() == QProcess::NormalExit ? clock.exitCode() : -1;
    };

    QCOMPARE(run({u"--autostart"_s, u"on"_s}), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    // The canonical path is compared because the temporary folder may be reached through a link,
    // while the entry holds the resolved folder. A failure prints the whole entry.
    QVERIFY2(text.contains("\nPath=" + QFile::encodeName(QDir(work).canonicalPath()) + '\n'), text.constData());
    // Only the opening quote is checked, as the program's path depends on the build.
    QVERIFY2(text.contains("\nExec=\""), text.constData());
    const QString validate = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (!validate.isEmpty()) {
        QProcess check;
        check.start(validate, {path});
        QVERIFY(check.waitForFinished(30000));
        // Anything printed on standard output fails the test, even with exit code 0, so mere
        // warnings count too.
        QVERIFY2(check.exitCode() == 0 && check.readAll().isEmpty(), qPrintable(path));
    }

    QCOMPARE(run({u"--autostart"_s, u"off"_s}), 0);
    QVERIFY(!QFile::exists(path));
    // An unknown word is refused with exit code 2 and must not write an entry.
    QCOMPARE(run({u"--autostart"_s, u"maybe"_s}), 2);
    QVERIFY(!QFile::exists(path));
}

// No window is made in this process, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
