// `nirp-voices setup DIR`, run as the launcher runs it: a first start's folder, repeated starts, repairs.
#include "ClipNames.h"
#include "Manifest.h"
#include "TestFiles.h"
#include "Voices.h"
#include "WavIo.h"
#include "WordTables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include "RunTool.h"

using namespace Qt::StringLiterals;

namespace {

using Run = ToolRun;

Run setup(const QString &dir)
{
    return runTool({u"setup"_s, dir});
}

// The starter file for the languages of `nirp-voices list`, one line of the file per line here (line 4 begins
// with two blanks; the folder lines of User05 to User20 are empty). The file ends each line with CR LF.
const QString starterText = uR"(*ClockType
Digital
*TimeSchedule
  Start  End
*TimeAStart
7
*TimeAEnd
22
*TimeInterval
1hour
*ProgoFF
Programer
*JapaoNJa
Japanese
*EngloNEn
English
*GermoNGe
German
*KoreoNJa
Korean
*ChinoNCh
Chinese
*FrenoNFr
French
*SpanoNSp
Spanish
*ItaloNIt
Italian
*Us01oNDa
Danish
*Us02oNRu
Russian
*Us03oNTh
Thai
*Us04oNTa
ChineseTa
*Us05oFF

*Us06oFF

*Us07oFF

*Us08oFF

*Us09oFF

*Us10oFF

*Us11oFF

*Us12oFF

*Us13oFF

*Us14oFF

*Us15oFF

*Us16oFF

*Us17oFF

*Us18oFF

*Us19oFF

*Us20oFF

*Language
English
*AlrmoN
oFF
*AlmTim
07:00
)"_s;

// One entry of a folder tree as the file system shows it: the link target, the bytes of a file, and the
// modification time in nanoseconds (a folder's changes whenever an entry is created, renamed or removed in it).
struct Entry
{
    QString link;
    QByteArray bytes;
    qint64 mtimeNs = 0;
    bool operator==(const Entry &) const = default;
};

using Tree = QMap<QString, Entry>;

qint64 mtimeNs(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

Tree snapshot(const QString &root)
{
    Tree t;
    t.insert(u"."_s, {QString(), QByteArray(), mtimeNs(root)});
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        Entry e;
        e.mtimeNs = mtimeNs(path);
        if (info.isSymLink())
            e.link = info.symLinkTarget();
        else if (info.isFile())
            e.bytes = readFile(path);
        t.insert(QDir(root).relativeFilePath(path), e);
    }
    return t;
}

// Sets every entry of the tree, the root included, to one old time, so that any write shows as a new time
// however quickly it follows.
void ageTree(const QString &root)
{
    const timespec old[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
    auto age = [&](const QString &path) {
        QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW) == 0,
                 qPrintable(path));
    };
    age(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        age(it.next());
}

// Names of the entries that differ between two snapshots, or that only one of them has.
QStringList changed(const Tree &before, const Tree &after)
{
    QStringList names;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            names.append(it.key());
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            names.append(it.key());
    }
    names.sort();
    return names;
}

QString badList(const QList<voices::BadClip> &bad)
{
    QStringList s;
    for (const voices::BadClip &b : bad)
        s.append(b.name + u": "_s + b.reason);
    return s.join(u", "_s);
}

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_dir; // the folder of a first start, used by the tests that follow in order
    Tree m_made;   // m_dir as the first run left it

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Blanks and characters outside ASCII, in a folder that does not exist yet, two levels deep.
        m_dir = m_tmp.filePath(u"data home/時計 Ünïcode"_s);
    }

    void firstRunPreparesEverything()
    {
        const Run r = setup(m_dir);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        QStringList expectedNames{u"nirp01.ini"_s};
        for (const voices::Language &l : voices::languages()) {
            const QString folder = QDir(m_dir).filePath(QString::fromUtf16(l.folder));
            const QList<voices::BadClip> bad = voices::findBadClips(folder, QString::fromUtf16(l.type));
            QVERIFY2(bad.isEmpty(), qPrintable(folder + u": "_s + badList(bad)));
            // Only the clips and the manifest: no temporary file left behind.
            QStringList clips = requiredClips(QString::fromUtf16(l.type));
            clips.append(QString::fromUtf16(voices::ManifestName));
            clips.sort();
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), clips);
            expectedNames.append(QString::fromUtf16(l.folder));
        }
        expectedNames.sort();
        QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 expectedNames);

        const QByteArray ini = readFile(QDir(m_dir).filePath(u"nirp01.ini"_s));
        QCOMPARE(ini.count("\r\n"), 74);
        QCOMPARE(ini.count('\n'), 74);
        QCOMPARE(ini.count('\r'), 74);
        QVERIFY(ini.endsWith("\r\n"));
        QCOMPARE(QString::fromUtf8(ini), QString(starterText).replace(u"\n"_s, u"\r\n"_s));

        m_made = snapshot(m_dir);
    }

    void secondRunWritesNothing()
    {
        ageTree(m_dir);
        const Tree before = snapshot(m_dir);
        const Run r = setup(m_dir);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(changed(before, snapshot(m_dir)), QStringList());
    }

    void existingIniUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("linkTarget");
        QTest::newRow("edited by the user")
            << QByteArray("*ClockType\r\nAnalog\r\n*Language\r\nJapanese\r\nnotes of my own\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("a link to no file") << QByteArray() << u"elsewhere/nirp01.ini"_s;
    }
    void existingIniUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, linkTarget);
        const QString ini = QDir(m_dir).filePath(u"nirp01.ini"_s);
        QVERIFY(QFile::remove(ini));
        if (linkTarget.isEmpty())
            QVERIFY(writeFile(ini, content));
        else
            QVERIFY(QFile::link(linkTarget, ini));

        ageTree(m_dir);
        const Tree before = snapshot(m_dir);
        const Run r = setup(m_dir);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(changed(before, snapshot(m_dir)), QStringList());
        if (!linkTarget.isEmpty())
            QVERIFY(!QFileInfo::exists(QDir(m_dir).filePath(linkTarget)));
    }

    // A clip goes bad or out of date while another is replaced by the user's own recording. A clip nirp-voices
    // made and nobody changed since is made again; one the user changed is the user's even when it is bad.
    void repairs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("userClip");
        QTest::addColumn<bool>("remade");
        QTest::newRow("deleted") << u"English"_s << u"En"_s << u"deleted"_s << u"07h.wav"_s << u"12h.wav"_s << true;
        QTest::newRow("a pause clip deleted")
            << u"English"_s << u"En"_s << u"deleted"_s << u"00m.wav"_s << u"oclock.wav"_s << true;
        QTest::newRow("made by an older version")
            << u"Thai"_s << u"Th"_s << u"older"_s << u"07hAM.wav"_s << u"12hPM.wav"_s << true;
        QTest::newRow("overwritten with garbage")
            << u"Japanese"_s << u"Ja"_s << u"garbage"_s << u"10.wav"_s << u"01h.wav"_s << false;
        QTest::newRow("overwritten with silence")
            << u"Thai"_s << u"Th"_s << u"silent"_s << u"08hAM.wav"_s << u"12hPM.wav"_s << false;
        QTest::newRow("no manifest, a clip deleted")
            << u"Danish"_s << u"Da"_s << u"unrecorded"_s << u"07.wav"_s << u"08.wav"_s << false;
    }
    void repairs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, type);
        QFETCH(QString, fault);
        QFETCH(QString, clip);
        QFETCH(QString, userClip);
        QFETCH(bool, remade);
        const QString rel = folder + u'/' + clip;
        const QString path = QDir(m_dir).filePath(rel);
        const QString manifest = folder + u'/' + QString::fromUtf16(voices::ManifestName);
        const QString manifestPath = QDir(m_dir).filePath(manifest);

        // The user's recording: a tone at another rate, valid but unlike anything the tool makes.
        voices::Samples tone(8000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::int16_t(8000 * std::sin(double(i) * 0.3));
        QString error;
        QVERIFY2(voices::writeWav(QDir(m_dir).filePath(folder + u'/' + userClip), tone, 16000, &error),
                 qPrintable(error));

        if (fault == u"older") {
            // The manifest says the clip came from another engine; the clip itself is as it was made.
            QByteArray m = readFile(manifestPath);
            const qsizetype line = m.indexOf((u"\n"_s + clip + u'\t').toUtf8());
            QVERIFY(line >= 0);
            const qsizetype recipe = m.indexOf('\t', m.indexOf('\t', line + 1) + 1) + 1;
            m.insert(recipe, "espeak-ng th, 22050 Hz: ");
            QVERIFY(writeFile(manifestPath, m));
        } else {
            QVERIFY(QFile::remove(path));
            if (fault == u"garbage")
                QVERIFY(writeFile(path, QByteArray("RIFF\x10\0\0\0WAVEjunkjunkjunkjunk", 24)));
            else if (fault == u"silent")
                QVERIFY(voices::writeWav(path, voices::Samples(11025, 0), 22050, &error));
            else if (fault == u"unrecorded")
                QVERIFY(QFile::remove(manifestPath));
            QCOMPARE(voices::findBadClips(QDir(m_dir).filePath(folder), type).size(), 1);
        }

        ageTree(m_dir);
        const Tree before = snapshot(m_dir);
        const Run r = setup(m_dir);
        if (!remade) {
            // Reported, with the clip's name, and nothing written.
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(clip) || r.err.contains(u"--replace"_s), qPrintable(r.err));
            QCOMPARE(r.out, QString());
            QCOMPARE(changed(before, snapshot(m_dir)), QStringList());
            // Put back as the first run made it, for the rows that follow.
            QVERIFY(writeFile(path, m_made.value(rel).bytes));
            QVERIFY(writeFile(manifestPath, m_made.value(manifest).bytes));
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"1 clips"_s), qPrintable(r.out));

        // The clip, the manifest and their folder (new entries were renamed into it); nothing else.
        QCOMPARE(changed(before, snapshot(m_dir)), (QStringList{folder, rel, manifest}));
        QVERIFY(voices::findBadClips(QDir(m_dir).filePath(folder), type).isEmpty());
        // The same word as the first run made. espeak-ng's output depends a little on the words spoken before,
        // so a clip made alone is not byte for byte the one made in sequence, but its length is close.
        const double made = double(voices::inspectClip(path, voices::QuietLevel).frames);
        const double first = double(m_made.value(rel).bytes.size() - 44) / 2;
        QVERIFY2(std::abs(made - first) <= 0.15 * first, qPrintable(u"%1 vs %2 frames"_s.arg(made).arg(first)));
        // Its manifest line is this version's again.
        const std::optional<voices::Manifest> m = voices::Manifest::read(QDir(m_dir).filePath(folder));
        QVERIFY(m && m->unchanged(clip, path));
        QVERIFY(!m->clips.value(clip).recipe.contains(u"22050"_s));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("blocker"); // a regular file made before the run, relative to the temp dir
        QTest::newRow("under a regular file") << u"plain file/nirp"_s << u"plain file"_s;
        QTest::newRow("a regular file") << u"plain file"_s << u"plain file"_s;
        QTest::newRow("a voice folder's name taken by a file") << u"taken"_s << u"taken/German"_s;
    }
    void failures()
    {
        QFETCH(QString, dir);
        QFETCH(QString, blocker);
        const QString blockerPath = m_tmp.filePath(blocker);
        QVERIFY(QDir().mkpath(QFileInfo(blockerPath).path()));
        QVERIFY(writeFile(blockerPath, "not a folder\n"));
        if (dir == u"taken") {
            // The other languages as a first run made them, so that only German is left to do.
            for (auto it = m_made.cbegin(); it != m_made.cend(); ++it) {
                if (it.key().contains(u'/') && !it.key().startsWith(u"German/"_s)) {
                    const QString to = m_tmp.filePath(dir + u'/' + it.key());
                    QVERIFY(QDir().mkpath(QFileInfo(to).path()));
                    QVERIFY(writeFile(to, it->bytes));
                }
            }
        }

        const Run r = setup(m_tmp.filePath(dir));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(blockerPath), qPrintable(r.err));
        QCOMPARE(readFile(blockerPath), QByteArray("not a folder\n"));
        if (dir == u"taken") {
            // The rest of the folder is still prepared.
            QCOMPARE(readFile(m_tmp.filePath(u"taken/nirp01.ini"_s)), m_made.value(u"nirp01.ini"_s).bytes);
            for (const voices::Language &l : voices::languages()) {
                if (QStringView(l.folder) != u"German")
                    QVERIFY(voices::findBadClips(m_tmp.filePath(dir + u'/' + QString::fromUtf16(l.folder)),
                                                 QString::fromUtf16(l.type))
                                .isEmpty());
            }
        }
        QVERIFY(QFile::remove(blockerPath));
    }

    void usage()
    {
        const Run help = runTool({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(u"nirp-voices setup DIR"_s));
        for (const QStringList &args : {QStringList{u"setup"_s}, QStringList{u"setup"_s, QString()},
                                        QStringList{u"setup"_s, m_tmp.filePath(u"a"_s), m_tmp.filePath(u"b"_s)}}) {
            const Run r = runTool(args);
            QCOMPARE(r.exitCode, 2);
            QVERIFY(r.err.contains(u"usage:"_s));
        }
        QVERIFY(!QFileInfo::exists(m_tmp.filePath(u"a"_s)));
        QVERIFY(!QFileInfo::exists(m_tmp.filePath(u"b"_s)));
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
