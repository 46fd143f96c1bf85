/*
 * Checks the voice tool from two sides: as a child process, by exit code, output and the files it
 * leaves, and in-process, through the word tables, the synthesizer and the player's decoder.
 * initTestCase makes one good English folder; tests that need a damaged or edited one work on a
 * copy of it or on a folder of their own. Qt Test runs the slots in the order they are declared,
 * and madeClipFormat depends on that, since it reads folders that makeThenCheck leaves behind. A
 * slot ending in _data supplies the rows for the slot of the same name.
 */
#include "ClipDecoder.h"
#include "ClipNames.h"
#include "Grammars.h"
#include "Manifest.h"
#include "Shape.h"
#include "Synth.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "Voices.h"
#include "WordTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "RunTool.h"

using namespace Qt::StringLiterals;

namespace {

using Run = ToolRun;

// Empty parts are dropped, so the newline that ends the last line adds no entry and empty output
// gives an empty list.
QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// A mono 16-bit WAV with the given samples, written by hand so that the checker meets a file it did not make.
void writeTestWav(const QString &path, const QList<qint16> &samples, int rate = 22050)
{
    // A failing QVERIFY returns from this helper only; the failure is recorded, but the calling
    // test goes on to its next statement.
    QVERIFY(writeFile(path, monoPcm16Wav(samples, rate)));
}

// A set, because callers compare names without regard to order. Subfolders and files with another
// suffix, such as a manifest, are left out.
QSet<QString> wavFilesIn(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({u"*.wav"_s}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

// The tests share one temporary folder and keep apart by giving each case its own subfolder name
// in it.
class TestVoices : public QObject
{
    Q_OBJECT

private:
    // Removed with all its contents when the test object is destroyed, so nothing carries over
    // from one run of the program to the next.
    QTemporaryDir m_tmp;
    // Set once by initTestCase and only read afterwards: tests copy from this folder or run check
    // on it, and must not change it.
    QString m_goodEnglish;

    // Copies the manifest along with the clips, so the copy looks to the tool like a folder it
    // made itself. The name must be new within m_tmp.
    QString freshEnglishCopy(const QString &name)
    {
        const QString dir = m_tmp.filePath(name);
        QDir().mkpath(dir);
        // QFile::copy does not overwrite, so a name used twice would keep the files of the earlier
        // copy.
        for (const QString &f : QDir(m_goodEnglish).entryList(QDir::Files))
            QFile::copy(QDir(m_goodEnglish).filePath(f), QDir(dir).filePath(f));
        return dir;
    }

private Q_SLOTS:
    // Runs before the other slots and before their _data functions; if it fails, Qt Test runs none
    // of them.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_goodEnglish = m_tmp.filePath(u"good/English"_s);
        const Run r = runTool({u"make"_s, u"en"_s, m_goodEnglish});
        QCOMPARE(r.exitCode, 0);
    }

    void list()
    {
        const Run r = runTool({u"list"_s});
        QCOMPARE(r.exitCode, 0);
        // Tab-separated id, type, folder name and number. Korean has the type Ja, so it needs the
        // same clip names as Japanese. The lists are compared in order, so a language moved to
        // another place fails as well.
        const QStringList expected{
            u"en\tEn\tEnglish\t2"_s, u"ja\tJa\tJapanese\t1"_s, u"de\tGe\tGerman\t3"_s,  u"ko\tJa\tKorean\t4"_s,
            u"zh\tCh\tChinese\t5"_s, u"fr\tFr\tFrench\t6"_s,   u"es\tSp\tSpanish\t7"_s, u"it\tIt\tItalian\t8"_s,
            u"da\tDa\tDanish\t9"_s,  u"ru\tRu\tRussian\t10"_s, u"th\tTh\tThai\t11"_s,   u"zh-ta\tTa\tChineseTa\t12"_s,
        };
        QCOMPARE(lines(r.out), expected);
    }

    // Each word table must name exactly the clips of its type, and so every clip any minute of the day plays.
    void wordTablesCoverTheirGrammar_data()
    {
        QTest::addColumn<QString>("id");
        for (const voices::Language &l : voices::languages())
            QTest::newRow(QString::fromUtf16(l.id).toUtf8()) << QString::fromUtf16(l.id);
    }
    void wordTablesCoverTheirGrammar()
    {
        QFETCH(QString, id);
        const voices::Language *lang = voices::findLanguage(id);
        QVERIFY(lang);
        QStringList names;
        for (const voices::Word &w : lang->words)
            names.append(QString::fromUtf16(w.clip));
        // A set swallows duplicates, so its size is compared with that of the list: a clip named
        // twice would make the set smaller.
        const QSet<QString> tableSet(names.begin(), names.end());
        QCOMPARE(tableSet.size(), names.size()); // no clip twice
        const QStringList required = requiredClips(QString::fromUtf16(lang->type));
        // Equality works both ways: a required clip without a word fails, and so does a word whose
        // clip the type does not use.
        QCOMPARE(tableSet, QSet<QString>(required.begin(), required.end()));

        // Goes through all 1440 minutes of a day, which ties the tables to what the grammar really
        // plays and not just to the list of required clips.
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; ++m) {
                // Padded to two digits because the grammar takes tens and units apart: minute 7
                // becomes "07", then "0" and "7".
                const QString mm = QString::number(m).rightJustified(2, u'0');
                // Turns a 24-hour value into a 12-hour one: 0 gives "12" with AM, 12 gives "12"
                // with PM, and 13 gives "01" with PM.
                const GrammarInput in{u"F"_s, QString::number(h % 12 == 0 ? 12 : h % 12).rightJustified(2, u'0'),
                                      mm.left(1), mm.right(1), h < 12 ? u"AM"_s : u"PM"_s};
                for (const ClipStep &s : grammarSteps(QString::fromUtf16(lang->type), in)) {
                    // A step without a path would mean that the grammar has no clip for this
                    // minute; the next check dereferences it.
                    QVERIFY(s.path);
                    // Grammar paths use backslashes, and the table holds bare file names, so only
                    // the part after the last backslash is looked up.
                    QVERIFY2(tableSet.contains(s.path->section(u'\\', -1)), qPrintable(*s.path));
                }
            }
        }
    }

    // A word said inside a phrase comes back alone: a part of the phrase's length, faded at both cuts; a phrase
    // with no place for the word, or a language flite does not speak, is refused with a reason.
    void wordCutFromAPhrase_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("text");
        // What speakWithin should return; the two false rows fail for different reasons, a carrier
        // without %1 and a language with another engine.
        QTest::addColumn<bool>("ok");
        QTest::newRow("word in the middle") << u"en"_s << u"the time is %1 o'clock"_s << u"two"_s << true;
        QTest::newRow("two words, last") << u"en"_s << u"the time is %1"_s << u"seven twenty"_s << true;
        QTest::newRow("first word") << u"en"_s << u"%1 o'clock"_s << u"twelve"_s << true;
        QTest::newRow("no place for the word") << u"en"_s << u"the time is"_s << u"two"_s << false;
        QTest::newRow("espeak-ng language") << u"it"_s << u"sono le %1"_s << u"due"_s << false;
    }
    void wordCutFromAPhrase()
    {
        QFETCH(QString, id);
        QFETCH(QString, carrier);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        voices::Synth synth;
        // Has to succeed in the Italian row too, so that the refusal there comes from speakWithin
        // and not from choosing the language.
        QVERIFY(synth.use(*voices::findLanguage(id)));
        voices::Sound cut;
        QCOMPARE(synth.speakWithin(carrier, text, cut), ok);
        if (!ok) {
            QVERIFY(!synth.error().isEmpty());
            QVERIFY(cut.samples.empty());
            return;
        }
        voices::Sound whole;
        // The same phrase spoken in full is the yardstick for the cut. It replaces %1 in a copy,
        // because QString::replace changes the string it is called on.
        QVERIFY(synth.speak(QString(carrier).replace(u"%1"_s, text), whole));
        QCOMPARE(cut.rate, whole.rate);
        const double seconds = double(cut.samples.size()) / cut.rate;
        // At least 0.15 s for each word, counting blanks plus one: "two" must last longer than
        // 0.15 s, "seven twenty" longer than 0.30 s.
        const double wordSeconds = 0.15 * double(text.count(u' ') + 1);
        // The upper bound catches a cut that returns nearly the whole phrase: from a phrase of 2
        // s, the word must be shorter than 1.6 s.
        QVERIFY2(seconds > wordSeconds && seconds < whole.samples.size() * 0.8 / whole.rate,
                 qPrintable(QString::number(seconds)));
        // The length check above has already ruled out an empty cut, for which front() and back()
        // would be undefined.
        QVERIFY(std::abs(cut.samples.front()) < 0.01f && std::abs(cut.samples.back()) < 0.01f);
        // A stretch of silence would pass the length and fade checks; the level shows that the cut
        // landed on speech.
        QVERIFY(voices::speechLevelDb(cut.samples, cut.rate) > -40.0);
    }

    void makeThenCheck_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        for (const voices::Language &l : voices::languages())
            QTest::newRow(QString::fromUtf16(l.id).toUtf8()) << QString::fromUtf16(l.id) << QString::fromUtf16(l.type);
    }
    void makeThenCheck()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        // A nested folder that does not exist yet.
        const QString folder = m_tmp.filePath(u"made/"_s + id + u"/voice"_s);
        // Creates the missing parent folders too. The folder is left in place, since
        // madeClipFormat reads its clips later.
        const Run made = runTool({u"make"_s, id, folder});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        const QStringList required = requiredClips(type);
        QCOMPARE(wavFilesIn(folder), QSet<QString>(required.begin(), required.end()));

        // check prints one line for each bad clip, so success is exit code 0 together with empty
        // output.
        const Run checked = runTool({u"check"_s, folder, type});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out));
        QCOMPARE(checked.out, QString());
    }

    // What the clock's player will load: 16-bit PCM mono at the output rate, a real sound below the peak
    // ceiling, little silence before it and the closing pause after it.
    void madeClipFormat_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("clip");
        QTest::newRow("en hour") << u"en"_s << u"07h.wav"_s;
        QTest::newRow("en fricative onset") << u"en"_s << u"15m.wav"_s;
        QTest::newRow("ja minute") << u"ja"_s << u"05m.wav"_s;
        QTest::newRow("th phonemes") << u"th"_s << u"07hAM.wav"_s;
        QTest::newRow("zh hanzi") << u"zh"_s << u"07h.wav"_s;
    }
    void madeClipFormat()
    {
        QFETCH(QString, id);
        QFETCH(QString, clip);
        // Running this test on its own finds no clips here, because m_tmp is new in each run of
        // the program.
        const QString folder = m_tmp.filePath(u"made/"_s + id + u"/voice"_s); // made by makeThenCheck

        SDL_AudioSpec spec{};
        Uint8 *buf = nullptr;
        Uint32 len = 0;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(clip));
        // The 1 tells SDL to close the file handle itself. The sample buffer belongs to the caller
        // and is given back with SDL_FreeWAV.
        QVERIFY2(SDL_LoadWAV_RW(SDL_RWFromFile(path.constData(), "rb"), 1, &spec, &buf, &len), SDL_GetError());
        QCOMPARE(spec.format, Uint16(AUDIO_S16LSB));
        QCOMPARE(int(spec.channels), 1);
        QCOMPARE(spec.freq, voices::ClipRate);
        // Reading the bytes as qint16 relies on the format check above; len counts bytes, so half
        // of it is the number of mono samples.
        const auto *s = reinterpret_cast<const qint16 *>(buf);
        const int n = int(len / 2);
        // -1 stands for no loud sample seen yet, which is how the loop knows to set first just
        // once, while last moves on with each loud sample.
        int first = -1;
        int last = -1;
        int peak = 0;
        for (int i = 0; i < n; ++i) {
            // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
            const int a = std::abs(int(s[i]));
            peak = std::max(peak, a);
            if (a >= voices::QuietLevel) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        SDL_FreeWAV(buf);
        QVERIFY2(peak > 2000, qPrintable(QString::number(peak)));
        // 32767 times 10^(-1/20) is about 29203.6, rounded up to 29204.
        QVERIFY2(peak <= 29204, qPrintable(QString::number(peak))); // -1 dBFS
        QVERIFY(n > spec.freq / 10);                                // a word, not a click
        // Samples in a millisecond, 48 at 48000 Hz, so the 10 ms allowed before the sound are 480
        // samples.
        const int ms = spec.freq / 1000;
        QVERIFY2(first <= 10 * ms, qPrintable(QString::number(first)));
        // Counts the samples behind the last loud one: with n = 1000 and last = 899 there are 100.
        const int after = n - 1 - last;
        // Must hold the whole closing pause, plus at most 10 ms for a word that ends below the
        // quiet level.
        QVERIFY2(after >= voices::PauseAfterMs * ms && after <= (voices::PauseAfterMs + 10) * ms,
                 qPrintable(QString::number(after)));
    }

    void checkNamesBadClip_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("clip");
        // Only the beginning of the reported reason. A clip without samples gets the longer
        // "silent: empty", which tells it from one that has samples but no sound.
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << u"missing"_s << u"05m.wav"_s << u"missing"_s;
        QTest::newRow("silent") << u"silent"_s << u"07h.wav"_s << u"silent"_s;
        QTest::newRow("quiet noise") << u"quiet"_s << u"oclock.wav"_s << u"silent"_s;
        QTest::newRow("empty") << u"empty"_s << u"12h.wav"_s << u"silent: empty"_s;
        QTest::newRow("garbage") << u"garbage"_s << u"20.wav"_s << u"bad chunk size: "_s;
        QTest::newRow("a folder in its place") << u"folder"_s << u"0.wav"_s << u"not a regular file"_s;
        QTest::newRow("cut short") << u"cut"_s << u"09h.wav"_s << u"cut short: "_s;
        QTest::newRow("data size past the RIFF end") << u"chunk"_s << u"15m.wav"_s << u"bad chunk size: "_s;
        QTest::newRow("too large") << u"large"_s << u"30.wav"_s << u"too large"_s;
    }
    void checkNamesBadClip()
    {
        QFETCH(QString, fault);
        QFETCH(QString, clip);
        QFETCH(QString, reason);
        // The fault is part of the folder name, so each row damages a fresh copy and no damage
        // adds up.
        const QString dir = freshEnglishCopy(u"bad-"_s + fault);
        const QString path = QDir(dir).filePath(clip);
        // For the "missing" row this removal is the whole fault. The "folder" row needs it as
        // well, because mkdir fails while a file has the name.
        QVERIFY(QFile::remove(path));
        if (fault == u"silent") {
            writeTestWav(path, QList<qint16>(11025, 0)); // half a second of nothing
        } else if (fault == u"quiet") {
            // A 100 Hz hum just under the level that counts as sound, also after the player's resampling.
            QList<qint16> hum(11025);
            // The peak stays 20 steps under QuietLevel, so small overshoots from resampling do not
            // lift the hum over it. At 22050 Hz one period is 220.5 samples.
            for (int i = 0; i < hum.size(); ++i)
                hum[i] = qint16(std::lround((voices::QuietLevel - 20) * std::sin(i * 2 * M_PI * 100 / 22050)));
            writeTestWav(path, hum);
        } else if (fault == u"empty") {
            // No samples leaves a header whose data chunk has size zero.
            writeTestWav(path, {});
        } else if (fault == u"garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the text contains zero bytes, where a plain write would
            // stop. 24 bytes are the 8 of the RIFF header plus the 16 it announces. After WAVE,
            // "junk" is read as a chunk id and the next "junk" as its size, about 1.8 billion, far
            // past the end. The bytes are flushed when f goes out of scope, before the tool runs.
            f.write("RIFF\x10\0\0\0WAVEjunkjunkjunkjunk", 24);
        } else if (fault == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (fault == u"cut") {
            // The file ends 1000 bytes into what its data chunk promises.
            const QByteArray whole = monoPcm16Wav(QList<qint16>(4000, 3000), 22050);
            // 4000 samples are 8000 data bytes. The header still announces them all, but the file
            // now holds 7000, so the chunk fits the RIFF size and only the file is too short.
            QVERIFY(writeFile(path, whole.left(whole.size() - 1000)));
        } else if (fault == u"chunk") {
            // Offset 40 holds the size of the data chunk. It goes from 8000 to 9000 while the RIFF
            // size stays as it was, so the chunk claims 1000 bytes more than the RIFF chunk
            // contains.
            QVERIFY(writeFile(path, patched32(monoPcm16Wav(QList<qint16>(4000, 3000), 22050), 40, 9000)));
        } else if (fault == u"large") {
            // A valid header in front of more bytes than any clip may have.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(wavHeader(1, 1, 48000, 16, quint32(MaxClipFileBytes)));
            // Growing the file avoids writing the samples out. The length agrees with the header,
            // so the size limit is the only rule broken, here by 44 bytes.
            QVERIFY(f.resize(MaxClipFileBytes + 44));
        }

        const Run r = runTool({u"check"_s, dir, u"En"_s});
        QCOMPARE(r.exitCode, 1);
        const QStringList out = lines(r.out);
        // Exactly one line: the untouched clips of the copy must not be reported along with the
        // bad one.
        QCOMPARE(out.size(), 1);
        QVERIFY2(out[0].startsWith(clip + u'\t' + reason), qPrintable(out[0]));
    }

    // Any clip the player plays passes, whatever its encoding, rate or channel count.
    void checkPassesWhatThePlayerPlays_data()
    {
        QTest::addColumn<int>("enc");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("8-bit 11025 Hz") << int(Enc::U8) << 11025 << 1;
        QTest::newRow("16-bit 44100 Hz stereo") << int(Enc::S16) << 44100 << 2;
        QTest::newRow("24-bit 96000 Hz") << int(Enc::S24) << 96000 << 1;
        QTest::newRow("float 48000 Hz") << int(Enc::F32) << 48000 << 2;
        QTest::newRow("mu-law 8000 Hz") << int(Enc::MuLaw) << 8000 << 1;
    }
    void checkPassesWhatThePlayerPlays()
    {
        QFETCH(int, enc);
        QFETCH(int, rate);
        QFETCH(int, channels);
        // One folder per row, for example "played-0-11025-1" for the 8-bit one.
        const QString dir = freshEnglishCopy(u"played-%1-%2-%3"_s.arg(enc).arg(rate).arg(channels));
        const QString path = QDir(dir).filePath(u"07h.wav"_s);
        QVERIFY(QFile::remove(path));
        // Pitch and length keep their defaults, 440 Hz and 150 ms; a row varies just the encoding,
        // rate and channel count.
        Tone t;
        t.enc = Enc(enc);
        t.rate = rate;
        t.channels = channels;
        QVERIFY(writeFile(path, toneWav(t)));
        // Asked first, so that a tone the decoder refuses fails here and is not mistaken for a
        // fault of the check command.
        QVERIFY(decodeClipFile(path).ok()); // the player's own decoder takes it
        const Run r = runTool({u"check"_s, dir, u"En"_s});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out));
        QCOMPARE(r.out, QString());
    }

    void checkNamesEveryClipOfAMissingFolder()
    {
        // The folder is never created. That counts as bad clips, exit code 1, and not as wrong
        // usage, which is 2.
        const Run r = runTool({u"check"_s, m_tmp.filePath(u"nowhere"_s), u"Da"_s});
        QCOMPARE(r.exitCode, 1);
        QStringList expected;
        for (const QString &c : requiredClips(u"Da"_s))
            expected.append(c + u"\tmissing"_s);
        // Compared as lists, so the report must also follow the order of requiredClips.
        QCOMPARE(lines(r.out), expected);
    }

    // The English folder is made for "En"; checked as "Ja" its hour clips pass and the rest are missing.
    void checkUsesTheGivenType()
    {
        const Run r = runTool({u"check"_s, m_goodEnglish, u"Ja"_s});
        QCOMPARE(r.exitCode, 1);
        // Of the names type Ja requires, 10.wav is the only one the English folder lacks. English
        // clips that Ja does not use are not reported.
        QCOMPARE(lines(r.out), (QStringList{u"10.wav\tmissing"_s}));
    }

    // make accepts the id and the folder name of a language in any letter case; say shares the lookup.
    void languageByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("id") << u"it"_s << u"it"_s;
        QTest::newRow("id in capitals") << u"IT"_s << u"it"_s;
        QTest::newRow("folder name") << u"Italian"_s << u"it"_s;
        QTest::newRow("folder name, mixed case") << u"iTALian"_s << u"it"_s;
        // The whole name has to match, so "Chinese", which is the beginning of this one, must not
        // be picked.
        QTest::newRow("ChineseTa is not Chinese") << u"chinesETA"_s << u"zh-ta"_s;
        QTest::newRow("hyphenated id") << u"ZH-TA"_s << u"zh-ta"_s;
    }
    void languageByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        const voices::Language *lang = voices::findLanguage(name);
        QVERIFY(lang);
        QCOMPARE(QString::fromUtf16(lang->id), id);
        // The zh-ta rows test the lookup alone; only the four Italian spellings go on to make a
        // folder.
        if (id != u"it")
            return;
        // Made for real, once per spelling: the folder gets the Italian clips.
        const QString folder = m_tmp.filePath(u"byname/"_s + name);
        const Run r = runTool({u"make"_s, name, folder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList required = requiredClips(u"It"_s);
        QCOMPARE(wavFilesIn(folder), QSet<QString>(required.begin(), required.end()));
        QVERIFY(voices::Manifest::read(folder));
    }

    // make over a folder it made: a clip the user changed is kept and named, the others are made again;
    // --replace replaces it too and says so.
    void makeKeepsAnEditedClip()
    {
        const QString folder = m_tmp.filePath(u"edited"_s);
        QCOMPARE(runTool({u"make"_s, u"it"_s, folder}).exitCode, 0);
        const QString edited = QDir(folder).filePath(u"07.wav"_s);
        writeTestWav(edited, QList<qint16>(4000, 5000));
        QFile f(edited);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The edited clip's exact bytes, to compare with the file after make has run over the
        // folder.
        const QByteArray mine = f.readAll();
        // Closed here because the same QFile is opened again below, and open() fails on a file
        // object that is already open.
        f.close();

        const Run again = runTool({u"make"_s, u"it"_s, folder});
        // Keeping a clip is no failure: the exit code is 0, the clip is named first, and the
        // summary counts one clip fewer.
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(lines(again.out),
                 (QStringList{u"kept %1: changed since nirp-voices made it"_s.arg(edited),
                              u"it\t%1 clips\t%2"_s.arg(requiredClips(u"It"_s).size() - 1).arg(folder)}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), mine);
        f.close();

        const Run replaced = runTool({u"make"_s, u"it"_s, folder, u"--replace"_s});
        QCOMPARE(replaced.exitCode, 0);
        // value(0) gives an empty string when nothing was printed, so the comparison fails instead
        // of reading past an empty list.
        QCOMPARE(lines(replaced.out).value(0), u"replaced %1"_s.arg(edited));
        // The manifest has to describe the new file; otherwise the next make would take the
        // replaced clip for an edited one.
        QVERIFY(voices::Manifest::read(folder)->unchanged(u"07.wav"_s, edited));
    }

    // A folder with clips but no manifest was made by hand or by an older version: make leaves it alone unless
    // told to replace, and then names every clip it replaced.
    void makeLeavesAFolderWithoutManifest()
    {
        const QString folder = freshEnglishCopy(u"no-manifest"_s);
        QVERIFY(QFile::remove(QDir(folder).filePath(QString::fromUtf16(voices::ManifestName))));
        const QString clip = QDir(folder).filePath(u"07h.wav"_s);
        writeTestWav(clip, QList<qint16>(4000, 5000));

        const Run refused = runTool({u"make"_s, u"English"_s, folder});
        // Unlike a single edited clip, a missing manifest stops the whole run with exit code 1 and
        // nothing on standard output.
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.out, QString());
        QVERIFY2(refused.err.contains(u"--replace"_s), qPrintable(refused.err));
        // A manifest written by the refused run would record clips the tool had just declined to
        // claim.
        QVERIFY(!voices::Manifest::read(folder));
        // 44 header bytes and 4000 samples of 2 bytes: the clip written above is still in place.
        QCOMPARE(QFileInfo(clip).size(), 44 + 8000);

        const Run replaced = runTool({u"make"_s, u"English"_s, folder, u"--replace"_s});
        QCOMPARE(replaced.exitCode, 0);
        const QStringList out = lines(replaced.out);
        // One "replaced" line for each clip and one summary line.
        QCOMPARE(out.size(), requiredClips(u"En"_s).size() + 1);
        QVERIFY(out.contains(u"replaced %1"_s.arg(clip)));
        QVERIFY(voices::Manifest::read(folder)->unchanged(u"07h.wav"_s, clip));
    }

    void version()
    {
        const Run r = runTool({u"--version"_s});
        QCOMPARE(r.exitCode, 0);
        // Matched against the raw output, since lines() would hide blank lines.
        QVERIFY2(QRegularExpression(u"^nirp-voices \\d+\\.\\d+\n$"_s).match(r.out).hasMatch(), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Says which stream carries the usage text: standard output when it was asked for,
        // standard error when the command was wrong.
        QTest::addColumn<bool>("usageOnStdout");
        // Running the tool without arguments counts as asking for help, so it exits with 0.
        QTest::newRow("no arguments") << QStringList{} << 0 << true;
        QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << true;
        QTest::newRow("unknown verb") << QStringList{u"speak"_s} << 2 << false;
        QTest::newRow("unknown language") << QStringList{u"make"_s, u"xx"_s, m_tmp.filePath(u"xx"_s)} << 2 << false;
        // "ja" is a valid language id, but the type is spelled "Ja". Types are matched by exact
        // case, unlike the names make accepts.
        QTest::newRow("unknown type") << QStringList{u"check"_s, m_goodEnglish, u"ja"_s} << 2 << false;
        QTest::newRow("missing argument") << QStringList{u"make"_s, u"en"_s} << 2 << false;
        QTest::newRow("extra argument") << QStringList{u"list"_s, u"all"_s} << 2 << false;
        QTest::newRow("unknown option") << QStringList{u"list"_s, u"--fast"_s} << 2 << false;
        // setup is a known verb with its one folder given, so the option is the only thing wrong
        // here.
        QTest::newRow("--replace outside make")
            << QStringList{u"setup"_s, m_tmp.filePath(u"xx"_s), u"--replace"_s} << 2 << false;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, usageOnStdout);
        const Run r = runTool(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out.contains(u"usage:"_s), usageOnStdout);
        // Together with the line above, this demands the text on one stream and its absence from
        // the other.
        QCOMPARE(r.err.contains(u"usage:"_s), !usageOnStdout);
        // "xx" is the target folder in the make and setup rows: a refused command must not have
        // created it.
        QVERIFY(!QDir(m_tmp.filePath(u"xx"_s)).exists());
    }
};

// Starts a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestVoices)
#include "tst_voices.moc"
