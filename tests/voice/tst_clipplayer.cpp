#include "ClipPath.h"
#include "PlayWav.h"
#include "RecordingClipDevice.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>
#include <QElapsedTimer>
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
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// ---- reading back what the disk driver recorded ----

struct Recording
{
    QList<qint16> mono; // first channel
    int rate = 0;
};

// A run of at least this many near-zero samples counts as silence; a tone only touches zero for a sample.
constexpr int SilentRun = 4;
constexpr int SilentLevel = 16;

// Start and end (exclusive) of each stretch of sound.
QList<std::pair<qsizetype, qsizetype>> soundSpans(const QList<qint16> &s)
{
    const auto quiet = [&](qsizetype i) { return std::abs(int(s[i])) <= SilentLevel; };
    QList<std::pair<qsizetype, qsizetype>> spans;
    const qsizetype n = s.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i < n;) {
        if (quiet(i)) {
            qsizetype j = i;
            while (j < n && quiet(j))
                ++j;
            if (j - i >= SilentRun) {
                if (start >= 0)
                    spans.append({start, i});
                start = -1;
            } else if (start < 0) {
                start = i;
            }
            i = j;
        } else {
            if (start < 0)
                start = i;
            ++i;
        }
    }
    if (start >= 0)
        spans.append({start, n});
    return spans;
}

// Rising crossings through a band around zero, per second, over [from, to).
double frequencyOf(const QList<qint16> &s, qsizetype from, qsizetype to, int rate)
{
    const int band = 2000;
    int crossings = 0;
    bool low = s[from] < 0;
    for (qsizetype i = from; i < to; ++i) {
        if (low && s[i] > band) {
            ++crossings;
            low = false;
        } else if (!low && s[i] < -band) {
            low = true;
        }
    }
    return crossings * double(rate) / double(to - from);
}

// The tone heard in each 20 ms window of the sound, nearest of `expected`; one-window blips (windows that
// straddle two clips) dropped, repeats merged.
QList<double> toneSequence(const Recording &r, const QList<double> &expected)
{
    QList<double> labels;
    const int window = r.rate / 50;
    const int hop = r.rate / 100;
    for (const auto &[a, b] : soundSpans(r.mono)) {
        for (qsizetype w = a; w + window <= b; w += hop) {
            const double f = frequencyOf(r.mono, w, w + window, r.rate);
            double best = expected.front();
            for (double e : expected)
                if (std::abs(e - f) < std::abs(best - f))
                    best = e;
            labels.append(best);
        }
    }
    QList<double> runs;
    QList<int> lengths;
    for (double l : labels) {
        if (!runs.isEmpty() && runs.back() == l) {
            ++lengths.back();
        } else {
            runs.append(l);
            lengths.append(1);
        }
    }
    QList<double> out;
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (lengths[i] > 1 && (out.isEmpty() || out.back() != runs[i]))
            out.append(runs[i]);
    return out;
}

// A clip reads as playing while more than this much of it is still queued; a clip that must be seen playing, or
// waited for, is longer (by another TailMs where SDL may take a buffer of it before the test looks).
constexpr int TailMs = SdlClipDevice::TailFrames * 1000 / SdlClipDevice::OutputRate;

// An SDL device writing to a disk file of the test's own; read() closes the output and returns what it got.
class DiskOutput
{
public:
    DiskOutput() : m_path(m_dir.filePath(u"out.raw"_s))
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_path));
        device = std::make_unique<SdlClipDevice>();
    }
    QString dir() const { return m_dir.path(); }
    QString clip(const QString &name, const QByteArray &bytes) const
    {
        writeFile(m_dir.filePath(name), bytes);
        return m_dir.filePath(name);
    }
    Recording read()
    {
        Recording r;
        const SdlClipDevice::OutputFormat fmt = device->outputFormat();
        device.reset();
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly) || fmt.channels <= 0)
            return r;
        const QByteArray raw = f.readAll();
        const qsizetype frames = raw.size() / fmt.frameBytes();
        r.rate = fmt.rate;
        r.mono.resize(frames);
        for (qsizetype i = 0; i < frames; ++i)
            std::memcpy(&r.mono[i], raw.constData() + i * fmt.frameBytes(), 2);
        return r;
    }
    std::unique_ptr<SdlClipDevice> device;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

qint64 timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

} // namespace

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
    void clipsFollowInOrder();
    void missingClipIsSkipped();
    void emptyClipPlaysNothing();
    void malformedClipsAreSkipped_data();
    void malformedClipsAreSkipped();
    void formatsFollowEachOther();
    void noEventsDuringTheWait();
    void outputOutlivesTheClip();
    void openOutputWaitsInSilence();
    void dummyDriverKeepsTime();
    void noSoundDevice();
    void commandsFromText_data();
    void commandsFromText();
    void prefetchedClipsPlayAsAsked();
    void longFirstClipPlaysWhole_data();
    void longFirstClipPlaysWhole();
    void announcementsShareTheOutput();
    void skippedClipsAreLogged();
};

void TestClipPlayer::initTestCase()
{
    // The disk driver announces itself loudly on every open.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
}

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

void TestClipPlayer::resolvesLetterCase()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"English"_s));
    QVERIFY(writeFile(dir.filePath(u"English/07H.WAV"_s), "x"));
    QVERIFY(writeFile(dir.filePath(u"English/05m.wav"_s), "x"));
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

void TestClipPlayer::waitsWithoutSpinning()
{
    RecordingClipDevice device;
    device.clipMs = 300;
    const qint64 ms = timed([&] { PlayWav(device, u"a\\b.wav"_s); });
    QVERIFY2(ms >= 300, qPrintable(u"returned after %1 ms"_s.arg(ms)));
    // Sleeping on half of what is left reads the mode a few dozen times; a busy loop reads it millions of times.
    QVERIFY2(device.modeReads < 200, qPrintable(u"%1 mode reads"_s.arg(device.modeReads)));
}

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
}

void TestClipPlayer::clipsFollowInOrder()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 150}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 150}));
    const QString c = out.clip(u"c.wav"_s, toneWav({880, 150}));
    PlayWav(*out.device, a);
    QVERIFY(out.device->outputOpen());
    PlayWav(*out.device, b);
    PlayWav(*out.device, c);
    const Recording r = out.read();
    QVERIFY(r.rate > 0);

    QCOMPARE(toneSequence(r, {440, 660, 880}), (QList<double>{440, 660, 880}));
    const auto spans = soundSpans(r.mono);
    QVERIFY(!spans.isEmpty());
    // All three clips, whole: overlapping or cut clips would make less sound, mixed clips louder peaks.
    qsizetype heard = 0;
    for (const auto &[s, e] : spans)
        heard += e - s;
    const double heardMs = heard * 1000.0 / r.rate;
    QVERIFY2(std::abs(heardMs - 450) < 10, qPrintable(u"%1 ms of sound"_s.arg(heardMs)));
    int peak = 0;
    for (qint16 v : r.mono)
        peak = std::max(peak, std::abs(int(v)));
    QVERIFY2(peak < 32767 * Amplitude * 1.1, qPrintable(u"peak %1"_s.arg(peak)));
    // One recording holds all three, so the output was never reopened between clips. How much silence a join
    // gains depends on how busy the machine is: bench_gaps and bench_audio measure it.
}

void TestClipPlayer::missingClipIsSkipped()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 120}));
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 120}));
    PlayWav(*out.device, a);
    // A missing clip never reads as playing and claims no length, so PlayWav has nothing to wait for.
    SdlClipDevice &device = *out.device;
    device.setFileName(out.dir() + u"/none.wav"_s);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModeNotReady);
    QCOMPARE(device.clipLengthMs(), 0);
    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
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
    QRandomGenerator rng(20070123);
    for (char &ch : noise)
        ch = char(rng.bounded(256));
    QTest::newRow("random bytes") << noise << false;
    QTest::newRow("random bytes after a RIFF header") << good.left(12) + noise << false;
}

void TestClipPlayer::malformedClipsAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    DiskOutput out;
    QString bad = out.dir() + u"/bad.wav"_s;
    if (directory)
        QVERIFY(QDir(out.dir()).mkdir(u"bad.wav"_s));
    else
        QVERIFY(writeFile(bad, bytes));
    SdlClipDevice &device = *out.device;

    device.setFileName(bad);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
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
        PlayWav(*out.device, out.clip(u"t%1.wav"_s.arg(i), toneWav(tones[i])));
    }
    const Recording r = out.read();
    QCOMPARE(toneSequence(r, expected), expected);
    qsizetype heard = 0;
    for (const auto &[s, e] : soundSpans(r.mono))
        heard += e - s;
    const double heardMs = heard * 1000.0 / r.rate;
    QVERIFY2(std::abs(heardMs - 120 * tones.size()) < 20, qPrintable(u"%1 ms of sound"_s.arg(heardMs)));
}

void TestClipPlayer::noEventsDuringTheWait()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, TailMs + 200}));
    bool fired = false;
    // Its own context, so that a failed check's early return also drops the pending event that writes `fired`.
    QObject context;
    QTimer::singleShot(0, &context, [&] { fired = true; });
    const qint64 ms = timed([&] { PlayWav(*out.device, a); });
    QVERIFY2(ms >= 150, qPrintable(u"returned after %1 ms"_s.arg(ms)));
    QVERIFY(!fired);
    QTRY_VERIFY(fired);
}

void TestClipPlayer::outputOutlivesTheClip()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 30}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100}));
    out.device->setIdleReleaseMs(100);
    PlayWav(*out.device, a);
    QVERIFY(out.device->outputOpen());
    QVERIFY(out.device->outputFormat().rate > 0);
    QTRY_VERIFY(!out.device->outputOpen());
    // SDL's audio goes with it, and both come back on demand.
    QVERIFY(!out.device->audioStarted());
    PlayWav(*out.device, b);
    QVERIFY(out.device->audioStarted());
    QVERIFY(out.device->outputOpen());
    QCOMPARE(toneSequence(out.read(), {440, 660}), QList<double>{660});
}

void TestClipPlayer::openOutputWaitsInSilence()
{
    // Between two announcements the open output hands the driver nothing: the disk driver's file stops
    // growing, and the second tone follows the first with no more silence than the first clip's own last
    // buffer, however long the wait between them.
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 60}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 60}));
    const QString rawPath = out.dir() + u"/out.raw"_s;
    PlayWav(*out.device, a);
    QTest::qWait(150); // the tail and the padded last buffer reach the driver
    const qint64 before = QFileInfo(rawPath).size();
    QTest::qWait(400);
    const qint64 waited = QFileInfo(rawPath).size() - before;
    const SdlClipDevice::OutputFormat fmt = out.device->outputFormat();
    const qint64 buffer = qint64(SdlClipDevice::OutputBufferFrames) * fmt.frameBytes();
    QVERIFY2(waited <= buffer, qPrintable(u"%1 bytes written while waiting"_s.arg(waited)));
    QVERIFY(out.device->outputOpen());
    PlayWav(*out.device, b);
    const Recording r = out.read();
    QCOMPARE(toneSequence(r, {440, 660}), (QList<double>{440, 660}));
    const auto spans = soundSpans(r.mono);
    QVERIFY(spans.size() >= 2);
    const qsizetype gap = spans.back().first - spans.front().second;
    QVERIFY2(gap <= 2 * SdlClipDevice::OutputBufferFrames, qPrintable(u"%1 frames of silence"_s.arg(gap)));
}

void TestClipPlayer::dummyDriverKeepsTime()
{
    // The driver other tests run with: it consumes the queue at the audio rate, as a sound card would.
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.wav"_s);
    QVERIFY(writeFile(a, toneWav({440, TailMs + 200})));
    qputenv("SDL_AUDIODRIVER", "dummy");
    SdlClipDevice device;
    const qint64 ms = timed([&] { PlayWav(device, a); });
    qputenv("SDL_AUDIODRIVER", "disk");
    QVERIFY(device.outputOpen());
    QVERIFY2(ms >= 150, qPrintable(u"returned after %1 ms"_s.arg(ms)));
}

void TestClipPlayer::noSoundDevice()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.wav"_s);
    QVERIFY(writeFile(a, toneWav({440, 500})));
    qputenv("SDL_AUDIODRIVER", "nirp-no-such-driver");
    SdlClipDevice device;
    bool everPlaying = false;
    for (int i = 0; i < 3; ++i) {
        device.setFileName(a);
        device.setCommand(u"OPEN"_s);
        device.setCommand(u"PLAY"_s);
        everPlaying = everPlaying || device.Mode() == ClipDevice::ModePlaying || device.clipLengthMs() != 0;
        device.setCommand(u"STOP"_s);
        device.setCommand(u"CLOSE"_s);
        PlayWav(device, a);
    }
    qputenv("SDL_AUDIODRIVER", "disk");
    QVERIFY(!everPlaying);
    QVERIFY(!device.outputOpen());
}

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
    device.prefetch({a, none, empty, b, a});
    QVERIFY(device.outputOpen());
    PlayWav(device, a);
    PlayWav(device, none);
    PlayWav(device, empty);
    PlayWav(device, c); // not announced
    PlayWav(device, b);
    device.prefetch({c, b});
    PlayWav(device, b); // c announced, not opened
    PlayWav(device, a);
    QCOMPARE(device.outputOpenings(), 1);
    QCOMPARE(toneSequence(out.read(), {440, 660, 880}), (QList<double>{440, 880, 660, 440}));
}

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
    QVERIFY2(std::abs(heardMs - (first.ms + 100)) < 3, qPrintable(u"sound heard for %1 ms"_s.arg(heardMs)));
}

void TestClipPlayer::announcementsShareTheOutput()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 60}));
    SdlClipDevice &device = *out.device;
    QCOMPARE(device.outputOpenings(), 0);
    for (int i = 0; i < 3; ++i) {
        device.prefetch({a, a});
        PlayWav(device, a);
        PlayWav(device, a);
    }
    // One output for all of them while they follow each other within the release time...
    QCOMPARE(device.outputOpenings(), 1);
    // ...released when none follows, and opened again by the next.
    device.setIdleReleaseMs(50);
    PlayWav(device, a);
    QTRY_VERIFY(!device.outputOpen());
    PlayWav(device, a);
    QCOMPARE(device.outputOpenings(), 2);
}

namespace {
QStringList *voiceLog = nullptr;
void collectVoiceLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (voiceLog && QByteArrayView(context.category) == "nirp.voice")
        voiceLog->append(message);
}
} // namespace

void TestClipPlayer::skippedClipsAreLogged()
{
    DiskOutput out;
    const QString cut = out.clip(u"cut.wav"_s, toneWav({440, 100}).chopped(50));
    const QString noise = out.clip(u"noise.wav"_s, QByteArray(64, 'x'));
    QStringList log;
    voiceLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(collectVoiceLog);
    // Off by default: nothing is said.
    PlayWav(*out.device, cut);
    QVERIFY(log.isEmpty());
    QLoggingCategory::setFilterRules(u"nirp.voice.debug=true"_s);
    PlayWav(*out.device, cut);
    PlayWav(*out.device, noise);
    PlayWav(*out.device, out.dir() + u"/none.wav"_s);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    voiceLog = nullptr;
    const QString all = log.join(u'\n');
    // Which clip, why, and in SDL's own words where SDL refused.
    QVERIFY2(all.contains(u"skipped "_s + cut + u" - cut short: chunk \"data\" holds"_s), qPrintable(all));
    QVERIFY2(all.contains(u"skipped "_s + noise + u" - refused by SDL: "_s), qPrintable(all));
    QVERIFY2(all.contains(u"skipped "_s + out.dir() + u"/none.wav - missing"_s), qPrintable(all));
}

QTEST_GUILESS_MAIN(TestClipPlayer)
#include "tst_clipplayer.moc"
