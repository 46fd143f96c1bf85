// `nirp --say` from the build tree, end to end: the launcher starts the real nirp-say in the working folder,
// which reads nirp01.ini, picks the current language and its grammar type, and plays the clips through SDL.
// SDL's disk driver records the output; every clip of the folder is a level of its own, so the recording
// tells which clips played, in which order.
#include "Announce.h"
#include "ClipNames.h"
#include "Grammars.h"
#include "NirpState.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "TimeText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 48000;
constexpr int ClipFrames = Rate / 20; // 50 ms
constexpr int LevelStep = 300;
constexpr int Tolerance = 20;

// The clips the grammar of `type` plays for folder at time t, as the clock computes them for "Time".
QStringList expectedClips(const QString &type, const QString &folder, const QTime &t)
{
    NirpState state;
    state.LangFolder = folder;
    state.TimeText = FormatTime12(state, clockText(t));
    cutTimeText(state);
    QStringList out;
    for (const ClipStep &step : grammarSteps(type, grammarInput(state, state.TimeText.left(2))))
        out << step.path.value_or(QString());
    return out;
}

struct Voice
{
    QString folder;
    QHash<int, QString> byLevel; // level -> clip path "folder\name"
};

// Every clip of `type` in `folder`, each a steady level of its own starting at `firstLevel`.
Voice writeVoice(const QString &root, const QString &folder, const QString &type, int firstLevel)
{
    Voice v{folder, {}};
    int level = firstLevel;
    for (const QString &name : requiredClips(type)) {
        const QList<qint16> samples(ClipFrames, qint16(level));
        if (!writeFile(root + u'/' + folder + u'/' + name, monoPcm16Wav(samples, Rate)))
            return {};
        v.byLevel.insert(level, clipPath(folder, name));
        level += LevelStep;
    }
    return v;
}

// The clips heard in a raw recording (16-bit stereo at 48 kHz), by level; a clip played twice in a row is
// counted by the length of its run.
QStringList heardClips(const QByteArray &raw, const Voice &a, const Voice &b)
{
    QStringList out;
    const auto clipAt = [&](int level) -> QString {
        for (const Voice *v : {&a, &b})
            for (auto it = v->byLevel.cbegin(); it != v->byLevel.cend(); ++it)
                if (std::abs(it.key() - level) <= Tolerance)
                    return it.value();
        return u"?level %1"_s.arg(level);
    };
    const qsizetype frames = raw.size() / 4;
    const auto *s = reinterpret_cast<const qint16 *>(raw.constData());
    qsizetype i = 0;
    while (i < frames) {
        const int level = s[2 * i];
        qsizetype j = i;
        while (j < frames && std::abs(s[2 * j] - level) <= Tolerance)
            ++j;
        if (std::abs(level) > Tolerance) {
            const qsizetype times = std::max<qsizetype>(1, (j - i + ClipFrames / 2) / ClipFrames);
            for (qsizetype k = 0; k < times; ++k)
                out << clipAt(level);
        }
        i = j;
    }
    return out;
}

} // namespace

class TestSay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speaksCurrentLanguageOnce_data();
    void speaksCurrentLanguageOnce();
};

void TestSay::speaksCurrentLanguageOnce_data()
{
    // The data folder's name as the launcher is given it, in bytes.
    QTest::addColumn<QByteArray>("dataName");
    // The settings file's language: German, or Random.
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("plain") << QByteArray("data") << QByteArray("German");
    // Not UTF-8: a program that decoded the name would look for the folder under another one.
    QTest::newRow("not UTF-8") << QByteArray("data\xff") << QByteArray("German");
    // Drawn from the combo's lines, English, Stimmen and Random, as the clock draws: its generator's first
    // number picks the second line. Without the Random line it would pick the first.
    QTest::newRow("Random") << QByteArray("data") << QByteArray("User00");
}

void TestSay::speaksCurrentLanguageOnce()
{
    QFETCH(QByteArray, dataName);
    QFETCH(QByteArray, language);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Made under a plain name, and named as the row says while nirp-say runs.
    const QString dataHome = tmp.path() + u"/staged"_s;
    const QString dir = dataHome + u"/nirp"_s;
    // German is current, in a folder of its own name; English is enabled too and must stay silent.
    const Voice german = writeVoice(dir, u"Stimmen"_s, u"Ge"_s, 1000);
    const Voice english = writeVoice(dir, u"English"_s, u"En"_s, 1000 + 60 * LevelStep);
    QVERIFY(!german.byLevel.isEmpty() && !english.byLevel.isEmpty());
    const QByteArray ini = "*EngloNEn\r\nEnglish\r\n*GermoNGe\r\nStimmen\r\n*Language\r\n" + language + "\r\n";
    QVERIFY(writeFile(dir + u"/nirp01.ini"_s, ini));

    const QString recording = tmp.path() + u"/out.raw"_s;
    QProcessEnvironment env;
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    env.insert(u"SDL_AUDIODRIVER"_s, u"disk"_s);
    env.insert(u"SDL_DISKAUDIOFILE"_s, recording);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);

    const QTime before = QTime::currentTime();
    const QByteArray staged = QFile::encodeName(dataHome);
    const QByteArray named = QFile::encodeName(tmp.path()) + '/' + dataName;
    QVERIFY(::rename(staged.constData(), named.constData()) == 0);
    // Back to the plain name for the checks below, and for QTemporaryDir, which cannot remove what it cannot
    // name.
    auto unname = qScopeGuard([&] { ::rename(named.constData(), staged.constData()); });
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    startWithRawVariable(p, QString::fromUtf8(NIRP_BUILD_LAUNCHER), {u"--say"_s}, env, "XDG_DATA_HOME", named);
    QVERIFY(p.waitForFinished(60000));
    const QTime after = QTime::currentTime();
    unname.dismiss();
    QVERIFY(::rename(named.constData(), staged.constData()) == 0);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    const QStringList heard = heardClips(readFile(recording), german, english);
    QVERIFY2(!heard.isEmpty(), "nothing was played");
    // The clock's time is read once, somewhere between the two readings here.
    const QStringList early = expectedClips(u"Ge"_s, u"Stimmen"_s, before);
    const QStringList late = expectedClips(u"Ge"_s, u"Stimmen"_s, after);
    QVERIFY2(heard == early || heard == late,
             qPrintable(u"heard %1\nexpected %2"_s.arg(heard.join(u' '), early.join(u' '))));
    // The settings were read, not written; nothing else appeared in the folder.
    QCOMPARE(readFile(dir + u"/nirp01.ini"_s), ini);
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{u"English"_s, u"nirp01.ini"_s, u"Stimmen"_s}));
}

QTEST_GUILESS_MAIN(TestSay)
#include "tst_say.moc"
