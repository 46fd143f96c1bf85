#include "ClipPreparer.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ClipError)

namespace {

constexpr ClipOutputFormat Output{48000, 2, 2};

// What a preparation kept, in order: the clip (or its start), then PartCutsMs.size() more.
struct Kept
{
    QList<PreparedClip> parts;
    int formatAsked = 0;
};

Kept prepare(const QString &path, bool first, const ClipOutputFormat &format = Output)
{
    Kept kept;
    ClipPreparer preparer([&] {
        ++kept.formatAsked;
        return format;
    });
    preparer.prepare(path, first, [&](PreparedClip part) { kept.parts.append(std::move(part)); });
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

private:
    QTemporaryDir m_dir;
};

void TestClipPreparer::cutsClips_data()
{
    // Parts at the output's 48 kHz: the first clip of an announcement, when longer than twice the first cut,
    // is kept as its first 100 ms, then 200, 400 and 800 ms more, then the rest; any other clip whole.
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QList<qint64>>("frames");
    const auto ms = [](int n) { return qint64(48 * n); };
    QTest::newRow("short first clip, whole")
        << Tone{440, 150, 48000, 1, Enc::S16} << true << QList<qint64>{ms(150), 0, 0, 0, 0};
    QTest::newRow("first clip of twice the first cut, whole")
        << Tone{440, 2 * ClipPreparer::PartCutsMs[0], 48000, 1, Enc::S16} << true << QList<qint64>{ms(200), 0, 0, 0, 0};
    QTest::newRow("long first clip, cut from its head")
        << Tone{440, 2000, 48000, 2, Enc::S16} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(800), ms(500)};
    QTest::newRow("first clip shorter than the head")
        << Tone{440, ClipPreparer::HeadMs - 20, 48000, 1, Enc::S16} << true << QList<qint64>{ms(100), ms(180), 0, 0, 0};
    QTest::newRow("long first clip in mu-law, decoded whole first")
        << Tone{440, 1000, 48000, 1, Enc::MuLaw} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(300), 0};
    QTest::newRow("long first clip in floating point")
        << Tone{440, 1000, 48000, 1, Enc::F32} << true << QList<qint64>{ms(100), ms(200), ms(400), ms(300), 0};
    QTest::newRow("long clip after the first, whole")
        << Tone{440, 2000, 48000, 1, Enc::S16} << false << QList<qint64>{ms(2000), 0, 0, 0, 0};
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
    QCOMPARE(kept.parts.front().more, frames[1] > 0);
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
        QCOMPARE(kept.parts.size(), qsizetype(1 + ClipPreparer::PartCutsMs.size()));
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
    preparer.prepare(m_dir.filePath(u"none.wav"_s), true, keep);
    QCOMPARE(asked, 0);
    preparer.prepare(a, true, keep);
    preparer.prepare(b, false, keep);
    QCOMPARE(asked, 1);
    QCOMPARE(parts, 3 * int(1 + ClipPreparer::PartCutsMs.size()));
}

QTEST_GUILESS_MAIN(TestClipPreparer)
#include "tst_clippreparer.moc"
