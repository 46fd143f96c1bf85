/*
 * Checks how PlayWav takes a clip device through OPEN, PLAY, STOP and CLOSE, and what sound comes
 * out. The order of steps and the waiting are tested on a RecordingClipDevice, whose log and lists
 * of played, skipped and cut clips are read afterwards. Sound is tested by playing generated tones
 * on the SdlClipDevice of a DiskOutput, then looking in the recording from read(), taken after the
 * last clip, for the order of pitches and the length of sound. Tests that play build their own
 * device and clips, so no clip carries over. The working directory, logging rules and message
 * handler belong to the whole process, so tests that change them put them back.
 */
#include "ClipPath.h"
#include "DiskOutput.h"
#include "PlayWav.h"
#include "RecordingClipDevice.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <SDL_log.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

class TestClipPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hostPath_data();
    void hostPath();
    void resolvesLetterCase();
    void playWavSteps();
    void waitsWithoutSpinning();
    void stalledDeviceGivesUp();
    void lateDevicePlaysToItsEnd();
    void clipsFollowInOrder();
    void missingClipIsSkipped();
    void emptyClipPlaysNothing();
    void malformedClipsAreSkipped_data();
    void malformedClipsAreSkipped();
    void formatsFollowEachOther();
    void noEventsDuringTheWait();
    void commandsFromText_data();
    void commandsFromText();
    void prefetchedClipsPlayAsAsked();
    void longFirstClipPlaysWhole_data();
    void longFirstClipPlaysWhole();
    void skippedClipsAreLogged();
};

// Runs once before the other slots. SDL_NUM_LOG_PRIORITIES lies one past the highest real
// priority, so no message of SDL's audio category reaches the threshold, errors included.
void TestClipPlayer::initTestCase()
{
    // The disk driver announces itself loudly on every open.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
}

// Only the separators may change: spaces and non-ASCII letters come through as they are. An empty
// folder part keeps its separator, so "\07h.wav" becomes "/07h.wav", and an empty path stays empty
// instead of turning into "/".
void TestClipPlayer::hostPath_data()
{
    QTest::addColumn<QString>("clipPath");
    QTest::addColumn<QString>("host");
    QTest::newRow("folder and clip") << u"Japanese\\07h.wav"_s << u"Japanese/07h.wav"_s;
    QTest::newRow("empty folder") << u"\\07h.wav"_s << u"/07h.wav"_s;
    QTest::newRow("nested") << u"Voices\\My Set\\00m.wav"_s << u"Voices/My Set/00m.wav"_s;
    QTest::newRow("no separator") << u"TEST"_s << u"TEST"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("Japanese folder") << u"日本語\\07h.wav"_s << u"日本語/07h.wav"_s;
}

void TestClipPlayer::hostPath()
{
    QFETCH(QString, clipPath);
    QFETCH(QString, host);
    QCOMPARE(hostPathOf(clipPath), host);
}

// One clip is asked for by its exact name, one with both folder and name in another letter case,
// and one that does not exist. The missing one comes back as its plain host path, not as an empty
// string, so callers still have a name to report.
void TestClipPlayer::resolvesLetterCase()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"English"_s));
    QVERIFY(writeFile(dir.filePath(u"English/07H.WAV"_s), "x"));
    QVERIFY(writeFile(dir.filePath(u"English/05m.wav"_s), "x"));
    // Clip paths are relative, so they are looked up from the working directory. The three answers
    // are collected first and compared only after the directory is restored: a failed QCOMPARE
    // returns at once and would leave later tests inside a temporary folder that has been deleted.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString exact = resolveClipFile(u"English\\05m.wav"_s);
    const QString folded = resolveClipFile(u"english\\07h.wav"_s);
    const QString missing = resolveClipFile(u"English\\08h.wav"_s);
    QDir::setCurrent(before);
    QCOMPARE(exact, u"English/05m.wav"_s);
    QCOMPARE(folded, u"English/07H.WAV"_s);
    QCOMPARE(missing, u"English/08h.wav"_s);
}

// PlayWav sends the same six steps whether or not the clip exists. It makes no check of its own:
// the device decides, which shows in the second clip landing in `skipped` while its log entries
// match the first one's.
void TestClipPlayer::playWavSteps()
{
    RecordingClipDevice device;
    device.available = [](const QString &p) { return p != u"English\\99h.wav"_s; };
    PlayWav(device, u"English\\07h.wav"_s);
    PlayWav(device, u"English\\99h.wav"_s);
    const QStringList steps{u"OPEN"_s, u"PLAY"_s, u"STOP"_s, u"CLOSE"_s};
    const QStringList expected = QStringList{u"Notify=True"_s, u"FileName=English\\07h.wav"_s} + steps +
                                 QStringList{u"Notify=True"_s, u"FileName=English\\99h.wav"_s} + steps;
    QCOMPARE(device.log, expected);
    QCOMPARE(device.played, QStringList{u"English\\07h.wav"_s});
    QCOMPARE(device.skipped, QStringList{u"English\\99h.wav"_s});
    // The path keeps its backslash up to the device.
    QCOMPARE(device.fileName(), u"English\\99h.wav"_s);
}

// The two bounds work together: at least 300 ms shows that PlayWav waited for the clip, and the
// cap on mode reads shows that it slept while doing so.
void TestClipPlayer::waitsWithoutSpinning()
{
    RecordingClipDevice device;
    device.clipMs = 300;
    const qint64 ms = timed([&] { PlayWav(device, u"a\\b.wav"_s); });
    QVERIFY2(ms >= 300, qPrintable(u"returned after %1 ms"_s.arg(ms)));
    // Sleeping on half of what is left reads the mode a few dozen times; a busy loop reads it millions of times.
    QVERIFY2(device.modeReads < 200, qPrintable(u"%1 mode reads"_s.arg(device.modeReads)));
}

// The device never gets to the clip's end, so PlayWav has to stop waiting by itself. For this 100
// ms clip that may come no sooner than 100 + PlayWavStallMarginMs, less 20 ms of tolerance. Giving
// up must still send STOP and CLOSE, or the device would stay open for the next clip.
void TestClipPlayer::stalledDeviceGivesUp()
{
    RecordingClipDevice device;
    device.clipMs = 100;
    device.stalled = true;
    const qint64 ms = timed([&] { PlayWav(device, u"a\\b.wav"_s); });
    // It waits out the clip and the margin (never less), then gives up; how much longer a busy machine takes
    // belongs to the benchmarks.
    QVERIFY2(ms >= 100 + PlayWavStallMarginMs - 20, qPrintable(u"returned after %1 ms"_s.arg(ms)));
    QCOMPARE(device.log.mid(device.log.size() - 2), (QStringList{u"STOP"_s, u"CLOSE"_s}));
    QCOMPARE(device.cut, QStringList{u"a\\b.wav"_s});
}

// The counterpart of stalledDeviceGivesUp: lateness alone must not end the wait, only a lack of
// progress. A limit on elapsed time alone would pass that test and fail this one.
void TestClipPlayer::lateDevicePlaysToItsEnd()
{
    // An output that falls behind its clip's length by more than the margin, but keeps playing (the machine
    // stalled under it), is waited for to the clip's end rather than cut.
    RecordingClipDevice device;
    device.clipMs = 300;
    device.slowdown = 3;
    PlayWav(device, u"a\\b.wav"_s);
    QCOMPARE(device.cut, QStringList());
    QCOMPARE(device.played, QStringList{u"a\\b.wav"_s});
}

// Each clip has its own pitch, so the recording shows both that a clip was heard and where it came
// in the order.
void TestClipPlayer::clipsFollowInOrder()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 150}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 150}));
    const QString c = out.clip(u"c.wav"_s, toneWav({880, 150}));
    PlayWav(*out.device, a);
    // PlayWav has already sent CLOSE for the first clip. That ends the clip but must leave the
    // output open for the next one.
    QVERIFY(out.device->outputOpen());
    PlayWav(*out.device, b);
    PlayWav(*out.device, c);
    const Recording r = out.read();
    // Also guards the division by the rate below.
    QVERIFY(r.rate > 0);

    QCOMPARE(toneSequence(r, {440, 660, 880}), (QList<double>{440, 660, 880}));
    const auto spans = soundSpans(r.mono);
    QVERIFY(!spans.isEmpty());
    // All three clips, whole: overlapping or cut clips would make less sound, mixed clips louder peaks.
    qsizetype heard = 0;
    for (const auto &[s, e] : spans)
        heard += e - s;
    // Frames to milliseconds: at 44100 Hz, for example, 19845 frames are 450 ms, which is three
    // clips of 150 ms.
    const double heardMs = heard * 1000.0 / r.rate;
    QVERIFY2(std::abs(heardMs - 450) < 10, qPrintable(u"%1 ms of sound"_s.arg(heardMs)));
    int peak = 0;
    for (qint16 v : r.mono)
        peak = std::max(peak, std::abs(int(v)));
    // One tone alone peaks at about 32767 * Amplitude, and 10% is allowed for conversion. Two
    // tones sounding together would come near twice that.
    QVERIFY2(peak < 32767 * Amplitude * 1.1, qPrintable(u"peak %1"_s.arg(peak)));
    // One recording holds all three, so the output was never reopened between clips. How much silence a join
    // gains depends on how busy the machine is: bench_gaps and bench_audio measure it.
}

// The tones before and after the missing clip show that skipping it neither stops the output nor
// loses the clip that follows.
void TestClipPlayer::missingClipIsSkipped()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 120}));
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 120}));
    PlayWav(*out.device, a);
    // A missing clip never reads as playing and claims no length, so PlayWav has nothing to wait for.
    SdlClipDevice &device = *out.device;
    playsNothing(device, out.dir() + u"/none.wav"_s);
    PlayWav(device, out.dir() + u"/none.wav"_s);
    PlayWav(*out.device, b);
    QCOMPARE(toneSequence(out.read(), {440, 880}), (QList<double>{440, 880}));
}

void TestClipPlayer::emptyClipPlaysNothing()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 120}));
    const QString empty = out.clip(u"empty.wav"_s, emptyDataWav());
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 120}));
    PlayWav(*out.device, a);
    SdlClipDevice &device = *out.device;
    // Driven by hand first, because PlayWav gives no view of the mode between its steps. With no
    // samples to play, the mode must stay stopped even after PLAY. STOP and CLOSE then finish this
    // round before PlayWav starts its own on the same clip.
    device.setFileName(empty);
    device.setCommand(u"OPEN"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModeStopped);
    device.setCommand(u"PLAY"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModeStopped);
    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
    PlayWav(device, empty);
    PlayWav(device, b);
    QCOMPARE(toneSequence(out.read(), {440, 880}), (QList<double>{440, 880}));
}

// Most rows damage one sound clip in one place, so a failure points at the field named by the row.
// The patch offsets count on toneWav writing a plain 44-byte header, with the format chunk first
// and the data size at byte 40; a change to that layout would make the rows patch other fields.
void TestClipPlayer::malformedClipsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("directory");
    const QByteArray good = toneWav({440, 50});
    QTest::newRow("0-byte file") << QByteArray() << false;
    QTest::newRow("directory") << QByteArray() << true;
    QTest::newRow("truncated header") << good.left(30) << false;
    QTest::newRow("header only") << good.left(44) << false;
    QTest::newRow("truncated data") << good.left(good.size() - 101) << false;
    QTest::newRow("absurd data size") << patched32(good, 40, 0xfffffff0u) << false;
    QTest::newRow("absurd fmt size") << patched32(good, 16, 0x7ffffff0u) << false;
    // The second patch is written out as bytes, lowest first as WAV stores them: f0 ff ff ff is
    // 0xfffffff0, the same value as the first.
    QTest::newRow("absurd RIFF size and data size")
        << patched32(good, 4, 0xfffffff0u).replace(40, 4, "\xf0\xff\xff\xff") << false;
    QTest::newRow("zero channels") << patched16(good, 22, 0) << false;
    QTest::newRow("200 channels") << patched16(good, 22, 200) << false;
    QTest::newRow("unsupported format tag") << patched16(good, 20, 0x55) << false;
    QTest::newRow("zero sample rate") << patched32(good, 24, 0) << false;
    QTest::newRow("sample rate 1 Hz") << patched32(good, 24, 1) << false;
    QTest::newRow("12-bit PCM") << patched16(good, 34, 12) << false;
    QTest::newRow("no RIFF") << QByteArray("RIFX").append(good.mid(4)) << false;
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(20070123);
    for (char &ch : noise)
        ch = char(rng.bounded(256));
    QTest::newRow("random bytes") << noise << false;
    // The first 12 bytes are the RIFF tag, its size and the WAVE tag. The noise therefore starts
    // where the first chunk is expected and is read as chunk names and sizes, which the plain
    // noise row may never get to.
    QTest::newRow("random bytes after a RIFF header") << good.left(12) + noise << false;
}

// Each bad clip goes through the device twice, by hand to see its mode and length, then through
// PlayWav. It must claim no length, since a length would give PlayWav something to wait for.
void TestClipPlayer::malformedClipsAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    DiskOutput out;
    QString bad = out.dir() + u"/bad.wav"_s;
    // A folder bearing the clip's name: the path exists, yet there is no file to read.
    if (directory)
        QVERIFY(QDir(out.dir()).mkdir(u"bad.wav"_s));
    else
        QVERIFY(writeFile(bad, bytes));
    SdlClipDevice &device = *out.device;

    device.setFileName(bad);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
    // Any mode but playing will do here, as the rows may fail at different steps.
    QVERIFY(device.Mode() != ClipDevice::ModePlaying);
    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
    QCOMPARE(device.clipLengthMs(), 0);
    PlayWav(device, bad);

    // The device is not wedged: a good clip still plays after it.
    device.setFileName(out.clip(u"good.wav"_s, toneWav({440, 2 * TailMs + 50})));
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModePlaying);
    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
}

// Each clip differs from the one before in sample rate and encoding, and often in channels, while
// they all go into one recording at one rate. A wrong conversion shows as a shifted pitch or a
// wrong length: samples taken at twice their rate, for instance, would sound an octave up and half
// as long.
void TestClipPlayer::formatsFollowEachOther()
{
    DiskOutput out;
    const QList<Tone> tones{
        {400, 120, 11025, 1, Enc::U8},   {600, 120, 22050, 2, Enc::S16},  {800, 120, 44100, 1, Enc::F32},
        {1000, 120, 48000, 1, Enc::S24}, {1200, 120, 16000, 2, Enc::S32}, {1400, 120, 8000, 1, Enc::MuLaw},
        {1600, 120, 8000, 1, Enc::ALaw},
    };
    QList<double> expected;
    for (qsizetype i = 0; i < tones.size(); ++i) {
        expected.append(tones[i].hz);
        // Each clip gets a file name of its own, t0.wav to t6.wav, so a later clip does not
        // overwrite an earlier one.
        PlayWav(*out.device, out.clip(u"t%1.wav"_s.arg(i), toneWav(tones[i])));
    }
    const Recording r = out.read();
    QCOMPARE(toneSequence(r, expected), expected);
    qsizetype heard = 0;
    for (const auto &[s, e] : soundSpans(r.mono))
        heard += e - s;
    const double heardMs = heard * 1000.0 / r.rate;
    // Seven clips of 120 ms make 840 ms, give or take 20 ms over all the joins and conversions.
    QVERIFY2(std::abs(heardMs - 120 * tones.size()) < 20, qPrintable(u"%1 ms of sound"_s.arg(heardMs)));
}

// PlayWav blocks its caller and must not run the event loop meanwhile, or timers and input could
// re-enter the caller in mid-announcement.
void TestClipPlayer::noEventsDuringTheWait()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, TailMs + 200}));
    bool fired = false;
    // Its own context, so that a failed check's early return also drops the pending event that writes `fired`.
    QObject context;
    // A zero timer is due at once but fires only when events are processed, so it would catch even
    // a single pass of the event loop inside PlayWav.
    QTimer::singleShot(0, &context, [&] { fired = true; });
    const qint64 ms = timed([&] { PlayWav(*out.device, a); });
    // The clip lasts TailMs + 200 ms, so this lets PlayWav return up to TailMs + 50 ms before the
    // clip's nominal end.
    QVERIFY2(ms >= 150, qPrintable(u"returned after %1 ms"_s.arg(ms)));
    // Has to come before QTRY_VERIFY, which runs the event loop. That last check proves that the
    // timer was really pending, so `fired` was not false for some other reason.
    QVERIFY(!fired);
    QTRY_VERIFY(fired);
}

// Text must match a command exactly: no case folding, no trimming. Anything else gives no command
// at all, not a default one.
void TestClipPlayer::commandsFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("command"); // -1: none
    QTest::newRow("OPEN") << u"OPEN"_s << int(ClipDevice::Command::Open);
    QTest::newRow("PLAY") << u"PLAY"_s << int(ClipDevice::Command::Play);
    QTest::newRow("STOP") << u"STOP"_s << int(ClipDevice::Command::Stop);
    QTest::newRow("CLOSE") << u"CLOSE"_s << int(ClipDevice::Command::Close);
    QTest::newRow("lower case") << u"play"_s << -1;
    QTest::newRow("padded") << u" PLAY"_s << -1;
    QTest::newRow("other MCI command") << u"PAUSE"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestClipPlayer::commandsFromText()
{
    QFETCH(QString, text);
    QFETCH(int, command);
    const std::optional<ClipDevice::Command> c = ClipDevice::commandFromText(text);
    // Turned into plain ints, with -1 for no command, so that one column can hold both outcomes.
    QCOMPARE(c ? int(*c) : -1, command);
}

void TestClipPlayer::prefetchedClipsPlayAsAsked()
{
    // What plays is what OPEN and PLAY ask for: a clip announced but never opened is dropped, one opened
    // without being announced still plays, a missing one is skipped, and the order is the caller's.
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 100}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100, 22050, 2, Enc::S24}));
    const QString c = out.clip(u"c.wav"_s, toneWav({880, 100, 8000, 1, Enc::MuLaw}));
    const QString none = out.dir() + u"/none.wav"_s;
    const QString empty = out.clip(u"empty.wav"_s, emptyDataWav());
    SdlClipDevice &device = *out.device;
    // The list holds a missing clip, an empty one and a repeated one, none of which may upset the
    // clips around them. The output is open as soon as prefetch returns, before any OPEN.
    device.prefetch({a, none, empty, b, a});
    QVERIFY(device.outputOpen());
    PlayWav(device, a);
    PlayWav(device, none);
    PlayWav(device, empty);
    PlayWav(device, c); // not announced
    PlayWav(device, b);
    // Announced while the second `a` of the first list is still unplayed; `a` must play below all
    // the same.
    device.prefetch({c, b});
    PlayWav(device, b); // c announced, not opened
    PlayWav(device, a);
    QCOMPARE(device.outputOpenings(), 1);
    // Five clips sound, a, c, b, b, a, but the two b in a row have the same pitch and count as one
    // entry: 440, 880, 660, 440.
    QCOMPARE(toneSequence(out.read(), {440, 660, 880}), (QList<double>{440, 880, 660, 440}));
}

// The lengths are chosen around the points where SdlClipDevice cuts a clip into parts. Two rows
// are computed from PartCutsMs, so they stay at their edge if the cuts change. The 96 kHz stereo
// rows are the heaviest to convert: 700 ms are 67200 frames of 6 bytes, about 400 kB.
void TestClipPlayer::longFirstClipPlaysWhole_data()
{
    QTest::addColumn<Tone>("first");
    QTest::newRow("96 kHz 24-bit stereo") << Tone{440, 700, 96000, 2, Enc::S24};
    QTest::newRow("22.05 kHz mono") << Tone{440, 700, 22050, 1, Enc::S16};
    QTest::newRow("in every part") << Tone{440, 2000, 96000, 2, Enc::S24};
    QTest::newRow("ends inside a part, the last ones empty") << Tone{440, 450, 48000, 2, Enc::S16};
    QTest::newRow("just too short to be cut") << Tone{440, 2 * SdlClipDevice::PartCutsMs[0], 44100, 1, Enc::S16};
    QTest::newRow("mu-law, decoded whole before its start") << Tone{440, 700, 8000, 1, Enc::MuLaw};
    QTest::newRow("shorter than the head decoded first")
        << Tone{440, SdlClipDevice::PartCutsMs[1] - 20, 44100, 1, Enc::S16};
}

void TestClipPlayer::longFirstClipPlaysWhole()
{
    // An announcement's long first clip starts playing before all of it is converted; the rest follows
    // without a gap, and the next clip after it.
    QFETCH(Tone, first);
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav(first));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100}));
    out.device->prefetch({a, b});
    PlayWav(*out.device, a);
    PlayWav(*out.device, b);
    const Recording r = out.read();
    QCOMPARE(toneSequence(r, {440, 660}), (QList<double>{440, 660}));
    const auto spans = soundSpans(r.mono);
    QVERIFY(!spans.isEmpty());
    // Both tones are one stretch of sound as long as the two clips: nothing lost, doubled or gapped.
    const double heardMs = 1000.0 * double(spans.front().second - spans.front().first) / r.rate;
    // Only the first stretch of sound is measured. With a 700 ms first clip it must last 800 ms; a
    // gap at the join would end it near 700, and a part lost or played twice would miss the 3 ms
    // tolerance.
    QVERIFY2(std::abs(heardMs - (first.ms + 100)) < 3, qPrintable(u"sound heard for %1 ms"_s.arg(heardMs)));
}

// Two damaged clips and a missing one give three different reasons. `cut` loses its last 50 bytes,
// so its data chunk declares more than the file holds; `noise` is 64 equal bytes with no header.
void TestClipPlayer::skippedClipsAreLogged()
{
    DiskOutput out;
    const QString cut = out.clip(u"cut.wav"_s, toneWav({440, 100}).chopped(50));
    const QString noise = out.clip(u"noise.wav"_s, QByteArray(64, 'x'));
    QStringList log;
    voiceLog = &log;
    // The message handler serves the whole process, so the previous one is kept to be put back.
    const QtMessageHandler previous = qInstallMessageHandler(collectVoiceLog);
    // Off by default: nothing is said.
    PlayWav(*out.device, cut);
    QVERIFY(log.isEmpty());
    QLoggingCategory::setFilterRules(u"nirp.voice.debug=true"_s);
    PlayWav(*out.device, cut);
    PlayWav(*out.device, noise);
    PlayWav(*out.device, out.dir() + u"/none.wav"_s);
    // Rules, handler and pointer are reset before the text is checked, because a failed QVERIFY2
    // returns at once and `log` ends with this function.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    voiceLog = nullptr;
    const QString all = log.join(u'\n');
    // Which clip, why, and in SDL's own words where SDL refused.
    QVERIFY2(all.contains(u"skipped "_s + cut + u" - cut short: chunk \"data\" holds"_s), qPrintable(all));
    QVERIFY2(all.contains(u"skipped "_s + noise + u" - refused by SDL: "_s), qPrintable(all));
    QVERIFY2(all.contains(u"skipped "_s + out.dir() + u"/none.wav - missing"_s), qPrintable(all));
}

// An application without a GUI is enough: the timer test needs an event loop, but nothing here
// opens a window.
QTEST_GUILESS_MAIN(TestClipPlayer)
#include "tst_clipplayer.moc"
