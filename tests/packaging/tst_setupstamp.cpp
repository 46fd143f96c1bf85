// The stamp of a complete voice setup, with the launcher, nirp-prepare and a copy of the real nirp-voices: an
// unchanged folder is not checked again, and every change the check would notice brings the check back, which
// makes again what it made before.
//
// Whether a start ran the full check is read off the stamp: a check that finds the folder complete writes a new
// one (a new file, renamed into place), one that finds anything to make or report removes it, and a start that
// trusts it leaves it as it is.
#include "ClipNames.h"
#include "Manifest.h"
#include "SetupStamp.h"
#include "TestFiles.h"
#include "Voices.h"
#include "WordTables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the clock: records the folder it was started in.
const QByteArray fakeClock = "#!/bin/sh\npwd >> \"$NIRP_FAKE_LOG\"\n";

// The stamp as the file system shows it; equal only when no start has written or removed it in between.
struct StampSeen
{
    bool present = false;
    ino_t ino = 0;
    qint64 ctimeNs = 0;
    QByteArray bytes;
    bool operator==(const StampSeen &) const = default;
};

StampSeen seeStamp(const QString &path)
{
    StampSeen s;
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.present = true;
    s.ino = st.st_ino;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.bytes = readFile(path);
    return s;
}

// Long enough for every file of the folder to count as left alone.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(voices::SetupStampQuietMs + 300));
}

bool copyProgram(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

} // namespace

class TestSetupStamp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_launcher;
    QString m_voices; // the copy beside the launcher, which a row replaces with a newer one
    QString m_dir;    // the working folder
    QString m_stamp;
    QString m_log;

    struct Start
    {
        QString out;
        QString err;
        int clockStarts = 0;
    };
    // One start through the launcher, with how many times the clock was started.
    Start start()
    {
        QFile::remove(m_log);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_tmp.path());
        env.insert(u"XDG_DATA_HOME"_s, m_tmp.filePath(u"data"_s));
        env.insert(u"NIRP_FAKE_LOG"_s, m_log);
        p.setProcessEnvironment(env);
        p.start(m_launcher, {});
        Start s;
        if (!p.waitForFinished(60000))
            return s;
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError());
        s.clockStarts = int(readFile(m_log).count('\n'));
        return s;
    }
    // A start that finds the folder complete after it was left alone: it checks everything and leaves a stamp.
    void stampAfresh()
    {
        settle();
        const Start s = start();
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
        QCOMPARE(s.clockStarts, 1);
        QVERIFY2(seeStamp(m_stamp).present, "no stamp after a complete check");
    }

private Q_SLOTS:
    void initTestCase();
    void unchangedFolderNotChecked();
    void changeBringsCheckBack_data();
    void changeBringsCheckBack();
    void stampCannotBeWritten();
    void readOnlyFolderStarts();
    void recentFilesNotVouchedFor();
    void stampInPlaceOfPipe();
};

void TestSetupStamp::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    const QString bin = m_tmp.filePath(u"app/bin"_s);
    const QString libexec = m_tmp.filePath(u"app/libexec/nirp"_s);
    m_launcher = bin + u"/nirp"_s;
    m_voices = bin + u"/nirp-voices"_s;
    m_dir = m_tmp.filePath(u"data/nirp"_s);
    m_stamp = m_dir + u'/' + QString::fromLatin1(voices::SetupStampName);
    m_log = m_tmp.filePath(u"clock.log"_s);
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::copy(QString::fromUtf8(NIRP_LAUNCHER_DIR) + u"/plain/nirp"_s, m_launcher));
    QVERIFY(copyProgram(QString::fromUtf8(NIRP_VOICES_PATH), m_voices));
    QVERIFY(writeFile(libexec + u"/nirp"_s, fakeClock, true));
    QVERIFY(QFile::link(QString::fromUtf8(NIRP_PREPARE_PATH), libexec + u"/nirp-prepare"_s));

    // The first start makes everything; nothing of it has been left alone yet, so it leaves no stamp.
    const Start first = start();
    QVERIFY2(!first.err.contains(u"nirp:"_s), qPrintable(first.err));
    QCOMPARE(first.clockStarts, 1);
    QVERIFY(!seeStamp(m_stamp).present);
    stampAfresh();
}

void TestSetupStamp::unchangedFolderNotChecked()
{
    const StampSeen before = seeStamp(m_stamp);
    QVERIFY(before.present);
    for (int i = 0; i < 2; ++i) {
        const Start s = start();
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
        QCOMPARE(s.out, QString());
        QCOMPARE(s.clockStarts, 1);
        QCOMPARE(seeStamp(m_stamp), before);
    }
    // What the stamp vouches for: every clip of every language, and the tool.
    const QByteArray stamp = before.bytes;
    QVERIFY(stamp.startsWith("nirp-voices setup stamp 1\ntool "));
    for (const voices::Language &l : voices::languages()) {
        const QString folder = QString::fromUtf16(l.folder);
        for (const QString &clip : requiredClips(QString::fromUtf16(l.type)))
            QVERIFY2(stamp.contains((u' ' + folder + u'/' + clip + u'\n').toUtf8()), qPrintable(folder + clip));
    }
    QVERIFY(stamp.contains("\nexists nirp01.ini\n"));
}

// Each change: what it does to the folder, and what the check must then make again (empty: nothing, the folder
// is complete). A check that changed nothing the stamp lists leaves a new stamp at once; after any other change
// the next start checks again, as a change just before could have come with the same file times.
void TestSetupStamp::changeBringsCheckBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("remade");
    QTest::newRow("clip deleted") << u"delete"_s << u"English/07h.wav"_s;
    QTest::newRow("clip replaced by a link to itself elsewhere") << u"link"_s << QString();
    QTest::newRow("clip rewritten in place, same bytes, old times put back") << u"rewrite"_s << QString();
    QTest::newRow("clip silenced in place, same size") << u"damage"_s << QString();
    QTest::newRow("language folder removed") << u"folder removed"_s << u"Thai/07hAM.wav"_s;
    QTest::newRow("file added to a language folder") << u"file added"_s << QString();
    QTest::newRow("manifest says an older version made a clip") << u"manifest"_s << u"German/07.wav"_s;
    QTest::newRow("settings file removed") << u"ini removed"_s << u"nirp01.ini"_s;
    QTest::newRow("stamp damaged") << u"damaged"_s << QString();
    QTest::newRow("stamp cut short") << u"cut short"_s << QString();
    QTest::newRow("stamp removed") << u"stamp removed"_s << QString();
    QTest::newRow("nirp-voices newer") << u"newer tool"_s << QString();
}

void TestSetupStamp::changeBringsCheckBack()
{
    QFETCH(QString, change);
    QFETCH(QString, remade);
    const StampSeen before = seeStamp(m_stamp);
    QVERIFY(before.present);
    const QString clip = m_dir + u"/English/07h.wav"_s;
    const QByteArray clipBytes = readFile(clip);
    QVERIFY(!clipBytes.isEmpty());

    if (change == u"delete") {
        QVERIFY(QFile::remove(clip));
    } else if (change == u"link") {
        const QString elsewhere = m_tmp.filePath(u"07h elsewhere.wav"_s);
        QVERIFY(QFile::rename(clip, elsewhere));
        QVERIFY(QFile::link(elsewhere, clip));
    } else if (change == u"rewrite") {
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(clip).constData(), &st) == 0);
        QFile f(clip);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(clipBytes), clipBytes.size());
        f.close();
        const timespec times[2] = {st.st_atim, st.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(clip).constData(), times, 0) == 0);
    } else if (change == u"damage") {
        QFile f(clip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(44));
        QCOMPARE(f.write(QByteArray(clipBytes.size() - 44, '\0')), clipBytes.size() - 44);
    } else if (change == u"folder removed") {
        QVERIFY(QDir(m_dir + u"/Thai"_s).removeRecursively());
    } else if (change == u"file added") {
        QVERIFY(writeFile(m_dir + u"/French/notes.txt"_s, "mine\n"));
    } else if (change == u"manifest") {
        const QString manifest = m_dir + u"/German/"_s + QString::fromUtf16(voices::ManifestName);
        QByteArray m = readFile(manifest);
        const qsizetype line = m.indexOf("\n07.wav\t");
        QVERIFY(line >= 0);
        const qsizetype recipe = m.indexOf('\t', m.indexOf('\t', line + 1) + 1) + 1;
        m.insert(recipe, "espeak-ng de, 22050 Hz: ");
        QVERIFY(writeFile(manifest, m));
    } else if (change == u"ini removed") {
        QVERIFY(QFile::remove(m_dir + u"/nirp01.ini"_s));
    } else if (change == u"damaged") {
        QByteArray s = before.bytes;
        const qsizetype at = s.indexOf("English/07h.wav") - 3;
        s[at] = s[at] == '1' ? '2' : '1';
        QVERIFY(writeFile(m_stamp, s));
    } else if (change == u"cut short") {
        QVERIFY(writeFile(m_stamp, before.bytes.left(before.bytes.size() / 2)));
    } else if (change == u"stamp removed") {
        QVERIFY(QFile::remove(m_stamp));
    } else if (change == u"newer tool") {
        QVERIFY(copyProgram(QString::fromUtf8(NIRP_VOICES_PATH), m_voices));
    }

    const Start s = start();
    if (change == u"damage") {
        // A clip that no longer has the bytes nirp-voices made is the user's: reported, and the clock starts.
        QVERIFY2(s.err.contains(u"07h.wav (silent)"_s) && s.err.contains(u"nirp: nirp-voices could not prepare"_s),
                 qPrintable(s.err));
    } else {
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
    }
    QCOMPARE(s.clockStarts, 1);
    const StampSeen after = seeStamp(m_stamp);
    QVERIFY2(after != before, "the folder was not checked");
    const bool stampOnly = change == u"damaged" || change == u"cut short" || change == u"stamp removed";
    QCOMPARE(after.present, stampOnly);
    if (after.present)
        QVERIFY(
            voices::setupStampHolds(QFile::encodeName(m_dir).toStdString(), QFile::encodeName(m_voices).toStdString()));
    if (remade.isEmpty()) {
        QCOMPARE(s.out, QString());
    } else {
        QVERIFY2(QFileInfo(m_dir + u'/' + remade).isFile(), qPrintable(remade));
        // nirp-voices names each folder it made clips in, and the settings file it wrote.
        const QString made = remade.endsWith(u".wav"_s) ? u" clips\t"_s + m_dir + u'/' + remade.section(u'/', 0, 0)
                                                        : m_dir + u'/' + remade;
        QVERIFY2(s.out.contains(made), qPrintable(s.out));
    }
    for (const voices::Language &l : voices::languages()) {
        const QString folder = m_dir + u'/' + QString::fromUtf16(l.folder);
        const qsizetype bad = voices::findBadClips(folder, QString::fromUtf16(l.type)).size();
        QCOMPARE(bad, change == u"damage" && QStringView(l.folder) == u"English" ? 1 : 0);
    }

    // Back to a complete folder left alone, with a stamp that holds, for the rows that follow.
    if (change == u"link") {
        QVERIFY(QFile::remove(clip));
        QVERIFY(QFile::rename(m_tmp.filePath(u"07h elsewhere.wav"_s), clip));
    } else if (change == u"file added") {
        QVERIFY(QFile::remove(m_dir + u"/French/notes.txt"_s));
    } else if (change == u"damage") {
        QVERIFY(writeFile(clip, clipBytes));
    }
    stampAfresh();
}

// Where the stamp cannot be written (here a folder has its name), every start checks the folder in full, and the
// clock starts without a word about it.
void TestSetupStamp::stampCannotBeWritten()
{
    QVERIFY(QFile::remove(m_stamp));
    QVERIFY(QDir().mkdir(m_stamp));
    for (int i = 0; i < 2; ++i) {
        settle();
        const Start s = start();
        QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
        QCOMPARE(s.clockStarts, 1);
        QVERIFY(QFileInfo(m_stamp).isDir());
    }
    QVERIFY(QDir(m_stamp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QVERIFY(QDir().rmdir(m_stamp));
    stampAfresh();
    // Written by the safe save: a regular file, whole, with no temporary file left beside it.
    const QStringList leftovers =
        QDir(m_dir).entryList({QString::fromLatin1(voices::SetupStampName) + u"*"_s, u".*nirp-save*"_s},
                              QDir::AllEntries | QDir::Hidden | QDir::System);
    QCOMPARE(leftovers, QStringList{QString::fromLatin1(voices::SetupStampName)});
    QVERIFY(seeStamp(m_stamp).bytes.contains("\nsum "));

    // What a save killed half-way left behind goes at the next check.
    const QString leftover = m_dir + u"/."_s + QString::fromLatin1(voices::SetupStampName) + u".nirp-save-Ab3xY9"_s;
    QVERIFY(writeFile(leftover, "half"));
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(leftover).constData(), old, 0) == 0);
    QVERIFY(QFile::remove(m_stamp));
    const Start s = start();
    QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(seeStamp(m_stamp).present);
}

void TestSetupStamp::readOnlyFolderStarts()
{
    if (::geteuid() == 0)
        QSKIP("root writes to read-only folders; the unwritable stamp is tested by stampCannotBeWritten");
    QVERIFY(QFile::remove(m_stamp));
    const auto writable = QFile::permissions(m_dir);
    QVERIFY(QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::ExeOwner));
    settle();
    const Start s = start();
    QVERIFY(QFile::setPermissions(m_dir, writable));
    QVERIFY2(s.err.isEmpty(), qPrintable(s.err));
    QCOMPARE(s.clockStarts, 1);
    QVERIFY(!seeStamp(m_stamp).present);
    stampAfresh();
}

// Directly: a file changed within the last few seconds may yet change again with the very same times, so no
// stamp vouches for it; one left alone is, and a file recorded as missing that appears breaks the stamp.
void TestSetupStamp::recentFilesNotVouchedFor()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(u"a.wav"_s), "just written"));
    const std::string path = QFile::encodeName(dir.path()).toStdString();
    const std::string tool = "/bin/sh";
    QVERIFY(!voices::takeSetupStamp(path, tool, {{"a.wav"}}).has_value());
    settle();
    const std::optional<std::string> stamp = voices::takeSetupStamp(path, tool, {{"a.wav"}, {"b.wav"}});
    QVERIFY(stamp.has_value());
    QVERIFY(!voices::setupStampHolds(path, tool));
    QVERIFY(writeFile(dir.filePath(QString::fromLatin1(voices::SetupStampName)), QByteArray::fromStdString(*stamp)));
    QVERIFY(voices::setupStampHolds(path, tool));
    // b.wav was recorded as missing.
    QVERIFY(writeFile(dir.filePath(u"b.wav"_s), "new"));
    QVERIFY(!voices::setupStampHolds(path, tool));
}

// A named pipe in the stamp's place is not waited on.
void TestSetupStamp::stampInPlaceOfPipe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QString::fromLatin1(voices::SetupStampName)));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    QVERIFY(!voices::setupStampHolds(QFile::encodeName(dir.path()).toStdString(), "/bin/sh"));
}

QTEST_GUILESS_MAIN(TestSetupStamp)
#include "tst_setupstamp.moc"
