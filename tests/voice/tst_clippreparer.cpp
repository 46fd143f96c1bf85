#include "ClipPreparer.h"
#include "SdlLibrary.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ClipError)

namespace {

constexpr ClipOutputFormat Output{48000, 2, 2};

// What a preparation kept, in order: the clip (or its start), then each part of its rest.
struct Kept
{
    QList<PreparedClip> parts;
    int formatAsked = 0;
};

Kept prepare(const QString &path, bool first, const ClipOutputFormat &format = Output)
{
    Kept kept;
    PreparedClip start;
    ClipFeed rest;
    // Room for one part at a time: each part is taken whole before the next comes in.
    auto queue = std::make_shared<OutputQueue>();
    rest.attach(queue, OutputQueue::Next::Nothing, 1);
    std::thread worker([&] {
        const SdlThreadCleanup cleanup; // a thread of the test's own that calls into SDL
        ClipPreparer preparer([&] {
            ++kept.formatAsked;
            return format;
        });
        preparer.prepare(
            path, first, [&](PreparedClip clip) { start = std::move(clip); }, rest);
    });
    QList<PreparedClip> parts;
    while (!rest.done() || queue->queuedBytes() > 0) {
        const qint64 n = queue->queuedBytes();
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        PreparedClip part;
        part.pcm.resize(qsizetype(n));
        queue->fill(reinterpret_cast<std::uint8_t *>(part.pcm.data()), int(n));
        part.format = format;
        parts.append(std::move(part));
    }
    worker.join();
    kept.parts = QList<PreparedClip>{std::move(start)} + parts;
    return kept;
}

// Frames of sound after the conversion, per part; empty parts included.
QList<qint64> partFrames(const Kept &kept)
{
    QList<qint64> frames;
    for (const PreparedClip &p : kept.parts)
        frames.append(p.pcm.size() / Output.frameBytes());
    return frames;
}

} // namespace

class TestClipPreparer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cutsClips_data();
    void cutsClips();
    void refusedClipsKeepEveryPart_data();
    void refusedClipsKeepEveryPart();
    void asksForTheFormatOnce();
    void windowsJoinToTheWhole_data();
    void windowsJoinToTheWhole();
    void lateDamageRefusesTheClipBeforeItPlays_data();
    void lateDamageRefusesTheClipBeforeItPlays();
    void holdsABoundedLookAhead();

private:
    QString writeClip(const QByteArray &bytes);

    QTemporaryDir m_dir;
};

QString TestClipPreparer::writeClip(const QByteArray &bytes)
{
    static int n = 0;
    const QString path = m_dir.filePath(u"clip%1.wav"_s.arg(++n));
    writeFile(path, bytes);
    return path;
}

void TestClipPreparer::cutsClips_data()
{
    // Parts at the output's 48 kHz: the first clip of an announcement, when longer than twice the first cut,
    // is kept as its first 100 ms, then 200, 400 and 800 ms more, then the rest in parts of PartMs; any other
    // clip in parts of PartMs from its start.
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QList<qint64>>("frames");
    const auto ms = [](int n) { return qint64(48 * n); };
    QTest::newRow("short first clip, whole") << Tone{440, 150, 48000, 1, Enc::S16} << true << QList<qint64>{ms(150)};
    QTest::newRow("first clip of twice the first cut, whole")
        << Tone{440, 2 * ClipPreparer::PartCutsMs[0], 48000, 1, Enc::S16} << true << QList<qint64>{ms(200)};
    QTest::newRow("long first clip, cut from its head")
        << Tone{440, 2000, 48000, 2, Enc::S16} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(800), ms(500)};
    QTest::newRow("first clip shorter than its second cut")
        << Tone{440, ClipPreparer::PartCutsMs[1] - 20, 48000, 1, Enc::S16} << true << QList<qint64>{ms(100), ms(180)};
    QTest::newRow("long first clip in mu-law, decoded whole first")
        << Tone{440, 1000, 48000, 1, Enc::MuLaw} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(300)};
    QTest::newRow("long first clip in floating point")
        << Tone{440, 1000, 48000, 1, Enc::F32} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(300)};
    QTest::newRow("long clip after the first, in parts")
        << Tone{440, 1800, 48000, 1, Enc::S16} << false << QList<qint64>{ms(500), ms(500), ms(500), ms(300)};
}

void TestClipPreparer::cutsClips()
{
    QFETCH(Tone, tone);
    QFETCH(bool, first);
    QFETCH(QList<qint64>, frames);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".wav"_s);
    writeFile(path, toneWav(tone));
    const Kept kept = prepare(path, first);
    QCOMPARE(partFrames(kept), frames);
    QCOMPARE(kept.parts.front().more, frames.size() > 1);
    QByteArray joined;
    for (const PreparedClip &p : kept.parts) {
        QCOMPARE(p.error, ClipError::None);
        if (!p.pcm.isEmpty())
            QCOMPARE(p.format, Output);
        joined += p.pcm;
    }
    // The parts join into what the whole clip converts to.
    const DecodeResult whole = decodeClipFile(path);
    QVERIFY(whole.ok());
    QCOMPARE(joined, ClipPreparer::convert(whole.clip, Output).pcm);
}

void TestClipPreparer::refusedClipsKeepEveryPart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outputRate");
    QTest::addColumn<ClipError>("error");
    const QByteArray tone = toneWav(Tone{440, 1000, 48000, 1, Enc::S16});
    QTest::newRow("missing") << QByteArray() << Output.rate << ClipError::Missing;
    QTest::newRow("cut short") << tone.chopped(1000) << Output.rate << ClipError::Truncated;
    QTest::newRow("no output") << tone << 0 << ClipError::SdlRefused;
    QTest::newRow("empty data chunk, nothing to play") << emptyDataWav() << Output.rate << ClipError::None;
}

void TestClipPreparer::refusedClipsKeepEveryPart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outputRate);
    QFETCH(ClipError, error);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".wav"_s);
    if (!bytes.isNull())
        writeFile(path, bytes);
    for (bool first : {true, false}) {
        const Kept kept = prepare(path, first, ClipOutputFormat{outputRate, 2, 2});
        QCOMPARE(kept.parts.size(), qsizetype(1));
        QCOMPARE(kept.parts.front().error, error);
        QVERIFY(!kept.parts.front().more);
        for (const PreparedClip &p : kept.parts)
            QVERIFY(p.pcm.isEmpty());
    }
}

void TestClipPreparer::asksForTheFormatOnce()
{
    const QString a = m_dir.filePath(u"a.wav"_s);
    const QString b = m_dir.filePath(u"b.wav"_s);
    writeFile(a, toneWav(Tone{440, 1000, 44100, 1, Enc::S16}));
    writeFile(b, toneWav(Tone{660, 200, 44100, 1, Enc::S16}));
    int asked = 0;
    ClipPreparer preparer([&] {
        ++asked;
        return Output;
    });
    int parts = 0;
    const auto keep = [&](PreparedClip) { ++parts; };
    // A clip that cannot be read needs no format.
    ClipFeed none;
    preparer.prepare(m_dir.filePath(u"none.wav"_s), true, keep, none);
    QCOMPARE(asked, 0);
    // Nobody plays the clips: their rest is not wanted.
    for (const auto &[path, first] : {std::pair{a, true}, std::pair{b, false}}) {
        ClipFeed rest;
        rest.drop();
        preparer.prepare(path, first, keep, rest);
        QVERIFY(rest.done());
    }
    QCOMPARE(asked, 1);
    QCOMPARE(parts, 3);
}

void TestClipPreparer::windowsJoinToTheWhole_data()
{
    // Lengths about the parts' ends (PartMs, and the first clip's last cut), at rates whose parts are an odd
    // number of frames, in every encoding that is decoded window by window, and two that are not.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("streamed");
    const std::pair<Enc, const char *> encodings[] = {
        {Enc::U8, "u8"}, {Enc::S16, "s16"}, {Enc::S24, "s24"}, {Enc::S32, "s32"}, {Enc::F32, "f32"}};
    const std::pair<int, int> shapes[] = {{8000, 1}, {44100, 2}, {96000, 2}};
    const int P = ClipPreparer::PartMs, C = ClipPreparer::PartCutsMs.back();
    for (const auto &[enc, name] : encodings) {
        for (const auto &[rate, channels] : shapes) {
            for (const int ms : {1, P - 1, P, P + 1, 2 * P + 3, C - 1, C + P + 1}) {
                const QByteArray bytes = toneWav({440, ms, rate, channels, enc});
                for (const bool first : {true, false})
                    QTest::addRow("%s %d Hz %dch %d ms%s", name, rate, channels, ms, first ? " first" : "")
                        << bytes << first << true;
            }
        }
    }
    // 8-bit mono of an odd number of bytes: the data chunk is padded, and a chunk follows it.
    QByteArray odd = toneWav({440, 2 * P, 11025, 1, Enc::U8});
    QVERIFY(quint8(odd[40]) % 2 == 1); // the data chunk's length
    if (odd.size() % 2 == 1)
        odd.append('\0');
    odd.append("LIST", 4);
    put32(odd, 4);
    odd.append("INFO", 4);
    odd = patched32(odd, 4, quint32(odd.size() - 8));
    QTest::newRow("odd data chunk, padded, a chunk after it") << odd << false << true;
    QTest::newRow("mu-law, decoded whole") << toneWav({440, 2 * P + 3, 8000, 1, Enc::MuLaw}) << true << false;
    QTest::newRow("A-law, decoded whole") << toneWav({440, C + 7, 8000, 2, Enc::ALaw}) << false << false;
}

void TestClipPreparer::windowsJoinToTheWhole()
{
    // A clip decoded window by window and converted part by part must be what the whole decoded clip
    // converts to in the same parts, byte for byte; and, but for the resampler's rounding at the parts' joins,
    // what it converts to in one piece.
    QFETCH(QByteArray, bytes);
    QFETCH(bool, first);
    QFETCH(bool, streamed);
    const QString path = writeClip(bytes);
    QCOMPARE(ClipSource::open(path).streamed(), streamed);
    const Kept kept = prepare(path, first);
    QByteArray joined;
    for (const PreparedClip &p : kept.parts) {
        QCOMPARE(clipErrorName(p.error), clipErrorName(ClipError::None));
        joined += p.pcm;
    }
    const DecodeResult whole = decodeClipFile(path);
    QVERIFY(whole.ok());
    const DecodedClip &clip = whole.clip;
    const bool cut = first && clip.frames() > 2 * (qint64(clip.rate) * ClipPreparer::PartCutsMs[0] / 1000);
    QByteArray parts;
    for (qint64 at = 0, end = 0; at < clip.frames(); at = end) {
        end = ClipPreparer::partEnd(clip.rate, clip.frames(), clip.frameBytes(), Output.rate, cut, at);
        parts += convertClipPart(clip, Output.rate, Output.channels, at, end).pcm;
    }
    QCOMPARE(joined.size(), parts.size());
    QVERIFY(joined == parts);
    const PcmResult once = convertClip(clip, Output.rate, Output.channels);
    QCOMPARE(joined.size(), once.pcm.size());
    const int worst = maxSampleDifference(once.pcm, joined);
    QVERIFY2(worst <= 2, qPrintable(u"samples differ by up to %1"_s.arg(worst)));
}

void TestClipPreparer::lateDamageRefusesTheClipBeforeItPlays_data()
{
    // Damage in a long clip's last bytes, far past the start that plays first.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ClipError>("error");
    const QByteArray tone = toneWav({440, 3000, 96000, 2, Enc::S24});
    QTest::newRow("data chunk cut short by a byte") << tone.chopped(1) << ClipError::Truncated;
    QByteArray badTail = tone;
    badTail.append("junk", 4);
    put32(badTail, 1000);
    badTail = patched32(badTail, 4, quint32(badTail.size() - 8 + 1000));
    QTest::newRow("a chunk after the data cut short") << badTail << ClipError::Truncated;
    QByteArray pastRiff = tone;
    pastRiff.append("junk", 4);
    put32(pastRiff, 8);
    pastRiff.append(8, '\0');
    pastRiff = patched32(pastRiff, 4, quint32(pastRiff.size() - 8 - 4));
    QTest::newRow("a chunk after the data past the RIFF end") << pastRiff << ClipError::BadChunkSize;
    // SDL refuses data that ends inside a frame; it is decoded whole to hear so.
    QTest::newRow("data ending inside a frame")
        << patched32(tone, 40, quint32(tone.size() - 44 - 1)) << ClipError::SdlRefused;
}

void TestClipPreparer::lateDamageRefusesTheClipBeforeItPlays()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ClipError, error);
    const QString path = writeClip(bytes);
    QCOMPARE(clipErrorName(decodeClipFile(path).error), clipErrorName(error));
    QCOMPARE(clipErrorName(ClipSource::open(path).error()), clipErrorName(error));
    const Kept kept = prepare(path, true);
    QCOMPARE(kept.parts.size(), qsizetype(1));
    QCOMPARE(clipErrorName(kept.parts.front().error), clipErrorName(error));
    QVERIFY(kept.parts.front().pcm.isEmpty());
}

void TestClipPreparer::holdsABoundedLookAhead()
{
    // A long clip holds no more than the feed's look-ahead and a part of converted sound ahead of the output,
    // and decodes no more than a part and its margins at once, however long it is.
    const QString path = writeClip(toneWav({440, 20000, 96000, 2, Enc::S24}));
    ClipSource source = ClipSource::open(path);
    QVERIFY(source.ok() && source.streamed());
    ClipFeed rest;
    auto queue = std::make_shared<OutputQueue>();
    const qint64 perSecond = qint64(Output.rate) * Output.frameBytes();
    rest.attach(queue, OutputQueue::Next::Nothing, perSecond);
    PreparedClip start;
    std::thread worker([&] {
        const SdlThreadCleanup cleanup;
        ClipPreparer preparer([] { return Output; });
        preparer.prepare(
            source, true, [&](PreparedClip clip) { start = std::move(clip); }, rest);
    });
    QByteArray played;
    QByteArray buffer(4096 * Output.frameBytes(), Qt::Uninitialized);
    while (!rest.done() || queue->queuedBytes() > 0) {
        const int n = int(qMin<qint64>(buffer.size(), queue->queuedBytes()));
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        queue->fill(reinterpret_cast<std::uint8_t *>(buffer.data()), n);
        played.append(buffer.constData(), n);
    }
    worker.join();
    QVERIFY(start.more);
    const qint64 longestPartMs = ClipPreparer::PartCutsMs[3] - ClipPreparer::PartCutsMs[2];
    QVERIFY2(rest.mostQueuedBytes() <= (ClipFeed::LookAheadMs + longestPartMs) * perSecond / 1000,
             qPrintable(QString::number(rest.mostQueuedBytes())));
    QVERIFY(source.mostWindowFrames() <= qint64(96000) * longestPartMs / 1000 + 2 * 2 * PartMarginFrames);
    // All of it played, in order.
    const DecodeResult whole = decodeClipFile(path);
    QCOMPARE(qint64(start.pcm.size() + played.size()),
             qint64(convertClip(whole.clip, Output.rate, Output.channels).pcm.size()));
}

QTEST_GUILESS_MAIN(TestClipPreparer)
#include "tst_clippreparer.moc"
