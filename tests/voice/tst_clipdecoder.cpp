/*
 * Checks how WAV bytes become samples and then 16-bit output PCM, and that bad input comes back as
 * a named error with a message. Clips start as named seeds or generated tones, some with header
 * fields overwritten or bytes cut off. They go through decodeClipBytes, or decodeClipFile for
 * paths, and good ones on to convertClip or convertClipPart. Tables of rows feed the checks that
 * differ only in their input, and a loop of random mutations drives the fuzz entry. The conversion
 * on many threads must come before the other conversions in the process, so the order of the slots
 * is part of the test.
 */
#include "ClipDecoder.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <future>
#include <latch>
#include <random>
#include <sys/stat.h>

// The entry point libFuzzer calls, used here as a plain function. The C linkage has to match the
// definition, or the test does not link.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ClipError)

namespace {

// Finds a seed clip by its exact name. An unknown name ends the whole run, so a typo in a table
// cannot pass as an empty clip, which is itself one of the cases tested.
QByteArray seed(const QString &name)
{
    for (const auto &[n, bytes] : clipSeeds())
        if (n == name)
            return bytes;
    qFatal("no seed %s", qPrintable(name));
}

} // namespace

// Qt Test runs these slots in the order of their declaration. A slot ending in _data fills the
// table for its namesake, which then runs once per row.
class TestClipDecoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // First: it needs a process in which nothing has been converted yet.
    void firstConversionsOnManyThreads();
    void decodesEveryFormat_data();
    void decodesEveryFormat();
    void refusesDamagedClips_data();
    void refusesDamagedClips();
    void emptyDataChunk();
    void filesThatAreNoClips_data();
    void filesThatAreNoClips();
    void convertsToTheOutput();
    void partsJoinToTheWhole_data();
    void partsJoinToTheWhole();
    void fuzzEntryOnSeedsAndMutations();
};

// The expected values describe the decoded clip, not the file: mu-law and A-law come out as 16-bit
// samples in native byte order. Frame counts follow from length and rate, so 40 ms at 44100 Hz is
// 1764 frames and 20 ms at 96000 Hz is 1920.
void TestClipDecoder::decodesEveryFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("s16 mono 44.1 kHz") << seed(u"s16-mono-44k"_s) << int(AUDIO_S16LSB) << 1 << 44100 << qint64(1764);
    QTest::newRow("u8 mono 11 kHz") << seed(u"u8-mono-11k"_s) << int(AUDIO_U8) << 1 << 11025 << qint64(441);
    QTest::newRow("s24 stereo 96 kHz, widened to 32 bits")
        << seed(u"s24-stereo-96k"_s) << int(AUDIO_S32LSB) << 2 << 96000 << qint64(1920);
    QTest::newRow("s32 stereo 16 kHz") << seed(u"s32-stereo-16k"_s) << int(AUDIO_S32LSB) << 2 << 16000 << qint64(640);
    QTest::newRow("f32 mono 48 kHz") << seed(u"f32-mono-48k"_s) << int(AUDIO_F32LSB) << 1 << 48000 << qint64(1920);
    QTest::newRow("mu-law") << seed(u"mulaw-8k"_s) << int(AUDIO_S16SYS) << 1 << 8000 << qint64(320);
    QTest::newRow("A-law") << seed(u"alaw-8k"_s) << int(AUDIO_S16SYS) << 1 << 8000 << qint64(320);
    QTest::newRow("odd-sized LIST chunk ahead of the format")
        << seed(u"list-chunk-odd-size"_s) << int(AUDIO_S16LSB) << 1 << 44100 << qint64(1764);
}

void TestClipDecoder::decodesEveryFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(qint64, frames);
    const DecodeResult r = decodeClipBytes(bytes);
    QVERIFY2(r.ok(), qPrintable(clipErrorName(r.error) + u": "_s + r.message));
    QCOMPARE(int(r.clip.format), format);
    QCOMPARE(r.clip.channels, channels);
    QCOMPARE(r.clip.rate, rate);
    // Frames, not samples: the 96 kHz stereo clip counts 1920 although it holds 3840 samples.
    QCOMPARE(r.clip.frames(), frames);
    QVERIFY(r.clip.samples);
}

// Each row damages one thing in a good clip where it can, so that the error has a single cause.
// The offsets into the clip are those of a plain WAV header: RIFF size at 4, encoding at 20,
// channels at 22, rate at 24, block size at 32, bits per sample at 34, data size at 40.
void TestClipDecoder::refusesDamagedClips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ClipError>("error");
    QTest::addColumn<QString>("said"); // a piece of the message
    const QByteArray good = seed(u"s16-mono-44k"_s);
    QTest::newRow("cut short in the data") << seed(u"cut-short"_s) << ClipError::Truncated << u"\"data\" holds"_s;
    // The header promises 1764 frames of 2 bytes, 3528 in all, and none follow.
    QTest::newRow("header only") << seed(u"header-only"_s) << ClipError::Truncated << u"holds 0 of 3528"_s;
    QTest::newRow("cut in the format chunk") << seed(u"cut-in-fmt"_s) << ClipError::Truncated << u"\"fmt \""_s;
    QTest::newRow("cut in the RIFF header") << good.left(9) << ClipError::Truncated << u"RIFF header"_s;
    // The format chunk ends at byte 36, so 40 bytes leave half of the 8-byte data chunk header.
    QTest::newRow("cut in a chunk header") << good.left(40) << ClipError::Truncated << u"chunk header"_s;
    QTest::newRow("data size 4 GiB") << seed(u"bad-data-size"_s) << ClipError::BadChunkSize << u"4294967280"_s;
    QTest::newRow("format size 2 GiB") << seed(u"bad-fmt-size"_s) << ClipError::BadChunkSize << u"\"fmt \""_s;
    QTest::newRow("data past the RIFF end")
        << seed(u"data-past-riff-end"_s) << ClipError::BadChunkSize << u"past the RIFF end"_s;
    // The RIFF end falls inside the data chunk's header: SDL still reads that chunk and allocates its size.
    QTest::newRow("data header across the RIFF end")
        << patched32(good, 4, 32) << ClipError::BadChunkSize << u"past the RIFF end"_s;
    // A RIFF size of 32 ends the file's claim at byte 40, between the data chunk's name (36 to 39)
    // and its size (40 to 43). With a huge size there too, the message has to be about the claimed
    // size.
    QTest::newRow("data header across the RIFF end, 2.5 GB claimed")
        << patched32(patched32(good, 4, 32), 40, 0x998e8400u) << ClipError::BadChunkSize << u"claims"_s;
    QTest::newRow("zero channels") << seed(u"zero-channels"_s) << ClipError::UnsupportedFormat << u"0 channels"_s;
    QTest::newRow("200 channels") << patched16(good, 22, 200) << ClipError::UnsupportedFormat << u"200 channels"_s;
    QTest::newRow("12-bit PCM") << seed(u"12-bit-pcm"_s) << ClipError::UnsupportedFormat << u"12-bit"_s;
    // Encoding 3 is floating point; both fields must change, since 64 bits alone would be a
    // different case from 64-bit float.
    QTest::newRow("64-bit float") << patched16(patched16(good, 20, 3), 34, 64) << ClipError::UnsupportedFormat
                                  << u"64-bit floating"_s;
    QTest::newRow("unknown encoding") << seed(u"unknown-encoding"_s) << ClipError::UnsupportedFormat << u"0x0055"_s;
    // SDL decodes these from beyond the data, differently each time.
    QTest::newRow("block smaller than a frame")
        << patched16(good, 32, 1) << ClipError::UnsupportedFormat << u"a block of 1 bytes, smaller than a frame of 2"_s;
    // Seven channels of 3 bytes make a frame of 21, far more than the block of 1.
    QTest::newRow("block of 1 byte, 7 channels of 24 bits")
        << QByteArray::fromHex("524946466401000057415645666d74201000000001000700401f0000401f000001001800646174614001"
                               "0000")
               .append(QByteArray(320, '\x5a'))
        << ClipError::UnsupportedFormat << u"smaller than a frame of 21"_s;
    QTest::newRow("rate 0 Hz") << patched32(good, 24, 0) << ClipError::UnsupportedFormat << u"0 Hz"_s;
    QTest::newRow("rate 1 Hz") << patched32(good, 24, 1) << ClipError::UnsupportedFormat << u"1 Hz"_s;
    QTest::newRow("no RIFF") << QByteArray("RIFX").append(good.mid(4)) << ClipError::SdlRefused << QString();
    QByteArray noise(4096, '\0');
    QRandomGenerator rng(20070123);
    for (char &ch : noise)
        ch = char(rng.bounded(256));
    QTest::newRow("random bytes") << noise << ClipError::SdlRefused << QString();
    // The RIFF size is set to 28, the 36 bytes kept less the 8 before the size starts counting, so
    // the header agrees with the shortened clip and only the data chunk is lacking.
    QTest::newRow("no data chunk") << patched32(good.left(36), 4, 28) << ClipError::SdlRefused << QString();
    QTest::newRow("0 bytes") << QByteArray() << ClipError::Empty << QString();
    // One byte over is the smallest size to refuse. Zeros are no RIFF file either, so the size has
    // to be judged before the content to give this error.
    QTest::newRow("over the size limit") << QByteArray(MaxClipFileBytes + 1, '\0') << ClipError::TooLarge << QString();
}

void TestClipDecoder::refusesDamagedClips()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ClipError, error);
    QFETCH(QString, said);
    const DecodeResult r = decodeClipBytes(bytes);
    // Compared by name, so that a mismatch prints two readable errors.
    QCOMPARE(clipErrorName(r.error), clipErrorName(error));
    QVERIFY(!r.message.isEmpty());
    // Rows that give no piece of text pass here with any message; for them only the check above,
    // that there is one, counts.
    QVERIFY2(r.message.contains(said), qPrintable(r.message));
    QVERIFY(!r.clip.samples);
}

void TestClipDecoder::emptyDataChunk()
{
    // Plays nothing, converts to nothing, and touches no sample buffer on the way (UBSan watches the copy).
    const DecodeResult r = decodeClipBytes(emptyDataWav());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(r.clip.empty());
    QCOMPARE(r.clip.frames(), 0);
    // Null samples do not by themselves mean failure: a refused clip has none either, and only the
    // error tells the two apart.
    QVERIFY(!r.clip.samples);
    const PcmResult pcm = convertClip(r.clip, 48000, 2);
    QVERIFY(pcm.ok());
    QVERIFY(pcm.pcm.isEmpty());
}

// The kind selects the branch in filesThatAreNoClips that builds the path. "missing" has no branch
// on purpose of its own: a kind without one leaves the path pointing at nothing, so a new kind
// needs a branch there.
void TestClipDecoder::filesThatAreNoClips_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ClipError>("error");
    QTest::newRow("missing") << u"missing"_s << ClipError::Missing;
    QTest::newRow("inside a missing folder") << u"missing-folder"_s << ClipError::Missing;
    QTest::newRow("empty path") << u"empty-path"_s << ClipError::Missing;
    QTest::newRow("directory") << u"directory"_s << ClipError::NotRegularFile;
    QTest::newRow("FIFO, without waiting for a writer") << u"fifo"_s << ClipError::NotRegularFile;
    QTest::newRow("0-byte file") << u"zero"_s << ClipError::Empty;
    QTest::newRow("sparse file over the limit") << u"huge"_s << ClipError::TooLarge;
    QTest::newRow("cut short") << u"cut"_s << ClipError::Truncated;
    QTest::newRow("good, through a symlink") << u"link"_s << ClipError::None;
}

void TestClipDecoder::filesThatAreNoClips()
{
    QFETCH(QString, kind);
    QFETCH(ClipError, error);
    QTemporaryDir dir;
    QString path = dir.filePath(u"clip.wav"_s);
    if (kind == u"missing-folder") {
        path = dir.filePath(u"none/clip.wav"_s);
    } else if (kind == u"empty-path") {
        path.clear();
    } else if (kind == u"directory") {
        QVERIFY(QDir(dir.path()).mkdir(u"clip.wav"_s));
    } else if (kind == u"fifo") {
        // Opening a FIFO to read normally blocks until someone opens it to write. Nobody does
        // here, so a decoder that opened it that way would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == u"huge") {
        QFile f(path);
        // Resizing gives the file its length without writing that much data.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(MaxClipFileBytes + 1));
    } else if (kind == u"cut") {
        QVERIFY(writeFile(path, seed(u"cut-short"_s)));
    } else if (kind == u"link") {
        QVERIFY(writeFile(dir.filePath(u"target.wav"_s), seed(u"s16-mono-44k"_s)));
        // The link must be judged by its target; a check of the link itself would find no regular
        // file.
        QVERIFY(QFile::link(dir.filePath(u"target.wav"_s), path));
    }
    const DecodeResult r = decodeClipFile(path);
    QCOMPARE(clipErrorName(r.error), clipErrorName(error));
    if (error == ClipError::None)
        QCOMPARE(r.clip.frames(), 1764);
}

void TestClipDecoder::firstConversionsOnManyThreads()
{
    const DecodeResult r = decodeClipBytes(seed(u"s16-mono-44k"_s));
    QVERIFY(r.ok());
    constexpr int Threads = 8;
    std::latch start(Threads);
    // Declared after the clip and the latch, so destroyed before them. When a check fails and
    // returns early, the futures' destructors wait for the threads that still use both.
    std::vector<std::future<PcmResult>> converted;
    for (int i = 0; i < Threads; ++i) {
        // The async policy is needed: a deferred task would run only inside get(), on this thread,
        // and wait at the latch for others that never start.
        converted.push_back(std::async(std::launch::async, [&] {
            // No thread goes on until all 8 have arrived, so the first conversions overlap instead
            // of running one after another.
            start.arrive_and_wait();
            return convertClip(r.clip, 48000, 2);
        }));
    }
    for (std::future<PcmResult> &pcm : converted) {
        const PcmResult p = pcm.get();
        QVERIFY2(p.ok(), qPrintable(p.message));
    }
}

void TestClipDecoder::convertsToTheOutput()
{
    struct Case
    {
        const char16_t *seedName;
        qint64 frames48k; // 40 ms (20 ms for the 96 kHz clip) at 48 kHz, give or take the resampler's edge
    };
    for (const Case &c : {Case{u"s16-mono-44k", 1920}, Case{u"u8-mono-11k", 1920}, Case{u"s24-stereo-96k", 960},
                          Case{u"f32-mono-48k", 1920}, Case{u"mulaw-8k", 1920}}) {
        const DecodeResult r = decodeClipBytes(seed(QString::fromUtf16(c.seedName)));
        QVERIFY(r.ok());
        const PcmResult pcm = convertClip(r.clip, 48000, 2);
        QVERIFY2(pcm.ok(), qPrintable(pcm.message));
        QCOMPARE(pcm.channels, 2);
        QCOMPARE(pcm.rate, 48000);
        // For example, 441 frames at 11025 Hz become 441 * 48000 / 11025 = 1920.
        QVERIFY2(std::abs(pcm.frames() - c.frames48k) <= 16,
                 qPrintable(u"%1: %2 frames"_s.arg(QString::fromUtf16(c.seedName)).arg(pcm.frames())));
        // Both channels carry the tone at its level (0.4 of full scale).
        const auto *s = reinterpret_cast<const qint16 *>(pcm.pcm.constData());
        int peakLeft = 0;
        int peakRight = 0;
        for (qint64 i = 0; i < pcm.frames(); ++i) {
            // Samples are interleaved, left then right, which is why frame i starts at 2 * i.
            peakLeft = std::max(peakLeft, std::abs(int(s[2 * i])));
            peakRight = std::max(peakRight, std::abs(int(s[2 * i + 1])));
        }
        // 0.4 of 32767 is about 13107; the range leaves room for the resampler and the 8-bit and
        // mu-law clips.
        QVERIFY2(peakLeft > 11000 && peakLeft < 14500, qPrintable(u"peak %1"_s.arg(peakLeft)));
        QCOMPARE(peakRight, peakLeft);
    }
    const DecodeResult r = decodeClipBytes(seed(u"s16-mono-44k"_s));
    // The clip is good; an output without channels is still refused through the result.
    QCOMPARE(clipErrorName(convertClip(r.clip, 48000, 0).error), clipErrorName(ClipError::UnsupportedFormat));
}

void TestClipDecoder::partsJoinToTheWhole_data()
{
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<int>>("cutsMs"); // where the clip is cut into parts
    QTest::newRow("96 kHz 24-bit stereo to 48 kHz")
        << Tone{440, 3000, 96000, 2, Enc::S24} << 48000 << 2 << QList<int>{100};
    QTest::newRow("22.05 kHz mono to 48 kHz stereo")
        << Tone{440, 400, 22050, 1, Enc::S16} << 48000 << 2 << QList<int>{50, 120};
    QTest::newRow("44.1 kHz to 48 kHz, odd step")
        << Tone{1000, 300, 44100, 2, Enc::S16} << 48000 << 2 << QList<int>{100};
    QTest::newRow("8 kHz mu-law to 44.1 kHz mono")
        << Tone{300, 300, 8000, 1, Enc::MuLaw} << 44100 << 1 << QList<int>{100};
    QTest::newRow("no resampling, f32 to s16") << Tone{440, 300, 48000, 2, Enc::F32} << 48000 << 2 << QList<int>{100};
    QTest::newRow("cut past the end") << Tone{440, 100, 96000, 2, Enc::S24} << 48000 << 2 << QList<int>{500};
}

void TestClipDecoder::partsJoinToTheWhole()
{
    // The first part of a long clip plays while the rest is converted; joined, the parts must be the whole
    // clip's conversion: no frame lost or doubled, no click where they meet.
    QFETCH(Tone, tone);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QList<int>, cutsMs);
    const DecodeResult r = decodeClipBytes(toneWav(tone));
    QVERIFY(r.ok());
    const PcmResult whole = convertClip(r.clip, rate, channels);
    QVERIFY(whole.ok());
    QByteArray joined;
    qint64 from = 0;
    // A last cut far beyond the clip makes the final part take all that is left. The cuts must
    // rise, as each part starts where the one before it ended.
    cutsMs.append(1 << 30);
    for (int ms : cutsMs) {
        // In 64 bits because the last cut overflows an int: 2^30 ms times 96000 is about 10^14. At
        // 22050 Hz a cut at 50 ms is frame 1102, the half dropped.
        const qint64 to = qint64(ms) * tone.rate / 1000;
        const PcmResult part = convertClipPart(r.clip, rate, channels, from, to);
        QVERIFY2(part.ok(), qPrintable(part.message));
        joined += part.pcm;
        // The next part starts at the last whole step at or before the cut, and no later than the
        // clip's end: were the step 100, a cut at 1102 would continue from 1100. This has to match
        // where convertClipPart stops, or frames are lost or doubled. A cut past the end leaves an
        // empty last part, which must still succeed.
        from = qMin(r.clip.frames(), to / clipPartStep(r.clip, rate) * clipPartStep(r.clip, rate));
    }
    // Also guards the loop below, which reads both buffers up to the length of the whole.
    QCOMPARE(joined.size(), whole.pcm.size());
    const auto *a = reinterpret_cast<const qint16 *>(whole.pcm.constData());
    const auto *b = reinterpret_cast<const qint16 *>(joined.constData());
    int worst = 0;
    for (qsizetype i = 0; i < whole.pcm.size() / 2; ++i)
        worst = qMax(worst, std::abs(int(a[i]) - int(b[i])));
    QVERIFY2(worst <= 2, qPrintable(u"samples differ by up to %1"_s.arg(worst)));
}

void TestClipDecoder::fuzzEntryOnSeedsAndMutations()
{
    // The fuzz target's checks over its seeds and a fixed set of mutations, so that every build runs them.
    QList<QByteArray> seeds;
    for (const auto &[name, bytes] : clipSeeds())
        seeds.append(bytes);
    // A fixed seed, so a mutation that fails comes back when the test is run again.
    std::mt19937 rng(20070123u);
    // Gives 0 to n - 1; the floor of 1 keeps an n of 0 from dividing by zero and yields 0.
    auto below = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(qMax<qsizetype>(n, 1))); };
    const auto run = [](const QByteArray &in) {
        return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(in.constData()), std::size_t(in.size()));
    };
    for (const QByteArray &s : seeds)
        QCOMPARE(run(s), 0);
    for (int i = 0; i < 2000; ++i) {
        QByteArray in = seeds.at(below(seeds.size()));
        // One to four changes pile up on the same input, so each has to cope with what an earlier
        // one left, even nothing at all.
        const int steps = 1 + int(below(4));
        for (int s = 0; s < steps; ++s) {
            switch (below(4)) {
            case 0: // a byte of the headers
                if (!in.isEmpty())
                    in[below(qMin<qsizetype>(in.size(), 64))] = char(rng());
                break;
            case 1: // a 32-bit field anywhere in the headers
                // The offset is at most 43, so the four bytes end at 46 and stay within the 48
                // required.
                if (in.size() >= 48)
                    in = patched32(in, int(below(44)), quint32(rng()));
                break;
            case 2:
                // The new length runs from 0 to the present size, so this can empty the input or
                // leave it whole.
                in.truncate(below(in.size() + 1));
                break;
            default:
                // Puts up to 63 bytes from the start of some seed at any position, the end
                // included, which shifts the chunks behind it.
                in.insert(below(in.size() + 1), seeds.at(below(seeds.size())).left(below(64)));
                break;
            }
        }
        QCOMPARE(run(in), 0);
    }
}

QTEST_GUILESS_MAIN(TestClipDecoder)
#include "tst_clipdecoder.moc"
