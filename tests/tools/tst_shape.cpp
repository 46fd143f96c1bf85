// The shaping of a made clip, on synthetic tones: trimming, the closing pause, one speech level, the peak ceiling.
#include "Shape.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

enum class Kind
{
    Sine,      // a steady 440 Hz tone
    Clicks,    // a quiet tone with full-scale one-sample clicks every 100 ms: far peakier than speech
    SoftOnset, // 100 ms of faint hiss before the tone, like the s of "six"
};

voices::Signal make(Kind kind, int rate, double levelDb, int leadMs, int toneMs, int tailMs)
{
    const double a = std::pow(10.0, levelDb / 20.0) * std::sqrt(2.0); // sine amplitude of that RMS
    voices::Signal s(size_t(rate * leadMs / 1000), 0.0f);
    if (kind == Kind::SoftOnset) {
        for (int i = 0; i < rate / 10; ++i)
            s.push_back(float(0.1 * a * ((i * 7919) % 200 - 100) / 100.0));
    }
    const int n = rate * toneMs / 1000;
    for (int i = 0; i < n; ++i) {
        float v = float(a * std::sin(2 * M_PI * 440 * i / rate));
        if (kind == Kind::Clicks && i % (rate / 10) == rate / 20)
            v = 1.0f;
        s.push_back(v);
    }
    s.resize(s.size() + size_t(rate * tailMs / 1000), 0.0f);
    return s;
}

voices::Signal toFloat(const voices::Samples &in)
{
    voices::Signal out(in.size());
    std::transform(in.begin(), in.end(), out.begin(), [](std::int16_t v) { return float(v) / 32768.0f; });
    return out;
}

} // namespace

class TestShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spokenClip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("levelDb");
        QTest::addColumn<int>("leadMs");
        QTest::addColumn<int>("tailMs");
        QTest::newRow("quiet, 16 kHz, long silences") << int(Kind::Sine) << 16000 << -40.0 << 300 << 200;
        QTest::newRow("loud, 22.05 kHz, no silence") << int(Kind::Sine) << 22050 << -3.5 << 0 << 0;
        QTest::newRow("already 48 kHz") << int(Kind::Sine) << 48000 << -20.0 << 50 << 50;
        QTest::newRow("peaky") << int(Kind::Clicks) << 22050 << -35.0 << 20 << 20;
        QTest::newRow("soft onset") << int(Kind::SoftOnset) << 22050 << -12.0 << 250 << 5;
    }
    void spokenClip()
    {
        QFETCH(int, kind);
        QFETCH(int, rate);
        QFETCH(double, levelDb);
        QFETCH(int, leadMs);
        QFETCH(int, tailMs);
        const int toneMs = 400;
        const voices::Samples clip =
            voices::shapeSpokenClip(make(Kind(kind), rate, levelDb, leadMs, toneMs, tailMs), rate);
        QVERIFY(!clip.empty());
        const int ms = voices::ClipRate / 1000;

        // Peak ceiling, within rounding.
        int peak = 0;
        for (std::int16_t v : clip)
            peak = std::max(peak, std::abs(int(v)));
        QVERIFY2(peak <= int(32767 * std::pow(10.0, voices::PeakCeilingDb / 20.0)) + 1,
                 qPrintable(QString::number(peak)));

        // One level, whatever came in.
        const double level = voices::speechLevelDb(toFloat(clip), voices::ClipRate);
        QVERIFY2(std::abs(level - voices::TargetLevelDb) <= 1.0, qPrintable(QString::number(level)));

        // At most 10 ms before the sound (the faint onset is sound), the pause and the margin after it.
        const auto loud = [](std::int16_t v) { return std::abs(int(v)) >= 200; };
        const int first = int(std::find_if(clip.begin(), clip.end(), loud) - clip.begin());
        const int after = int(std::find_if(clip.rbegin(), clip.rend(), loud) - clip.rbegin());
        QVERIFY2(first <= 10 * ms, qPrintable(QString::number(first)));
        QVERIFY2(after >= voices::PauseAfterMs * ms && after <= (voices::PauseAfterMs + voices::TrimMarginMs + 1) * ms,
                 qPrintable(QString::number(after)));
        // The closing pause is silence, not a fade.
        QVERIFY(std::all_of(clip.end() - voices::PauseAfterMs * ms, clip.end(), [](std::int16_t v) { return v == 0; }));
        // The sound itself is all there.
        const int onsetMs = kind == int(Kind::SoftOnset) ? 100 : 0;
        QVERIFY(int(clip.size()) - first - after >= (toneMs + onsetMs - 2) * ms);
    }

    void silence_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("16 kHz") << 16000;
        QTest::newRow("22.05 kHz") << 22050;
    }
    void silence()
    {
        QFETCH(int, rate);
        // Nothing to level and nothing to keep: no clip (the caller reports the engine said nothing).
        QVERIFY(voices::shapeSpokenClip(voices::Signal(size_t(rate / 2), 0.0f), rate).empty());
        QVERIFY(voices::shapeSpokenClip({}, rate).empty());
        // The clip of a word that is not said is a short silence at the clip rate.
        const voices::Samples pause = voices::silentClip();
        QCOMPARE(int(pause.size()), voices::ClipRate * voices::PauseMs / 1000);
        QVERIFY(std::all_of(pause.begin(), pause.end(), [](std::int16_t v) { return v == 0; }));
    }

    // A word cut out of a phrase: exactly the span asked for, faded in and out with no step at either end,
    // untouched between the fades, and a span reaching past the sound kept within it.
    void cutSpan_data()
    {
        QTest::addColumn<double>("fromS");
        QTest::addColumn<double>("toS");
        QTest::addColumn<int>("wantSamples");
        QTest::newRow("inside") << 0.25 << 0.5 << 4000;
        QTest::newRow("from the first sample") << 0.0 << 0.1 << 1600;
        QTest::newRow("past the end") << 0.9 << 1.5 << 1600;
        QTest::newRow("before the start") << -0.2 << 0.1 << 1600;
        QTest::newRow("shorter than the fades") << 0.5 << 0.505 << 80;
        QTest::newRow("backwards") << 0.5 << 0.4 << 0;
    }
    void cutSpan()
    {
        QFETCH(double, fromS);
        QFETCH(double, toS);
        QFETCH(int, wantSamples);
        constexpr int rate = 16000;
        const voices::Signal in(rate, 0.5f); // one second of a steady level, so the fade shows as it is
        const voices::Signal out = voices::cutSpan(in, rate, fromS, toS, voices::CutFadeMs);
        QCOMPARE(int(out.size()), wantSamples);
        if (out.empty())
            return;
        const size_t fade = std::min(out.size() / 2, size_t(rate * voices::CutFadeMs / 1000));
        // Both ends start near zero and rise steadily to the level.
        QVERIFY(out.front() < 0.01f && out.back() < 0.01f);
        for (size_t i = 1; i < fade; ++i) {
            QVERIFY(out[i] > out[i - 1]);
            QVERIFY(out[out.size() - 1 - i] > out[out.size() - i]);
        }
        for (size_t i = fade; i < out.size() - fade; ++i)
            QCOMPARE(out[i], 0.5f);
    }

    void resampleKeepsDuration_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("16 kHz") << 16000;
        QTest::newRow("22.05 kHz") << 22050;
    }
    void resampleKeepsDuration()
    {
        QFETCH(int, from);
        const voices::Signal in = make(Kind::Sine, from, -10.0, 0, 500, 0);
        const voices::Signal out = voices::resample(in, from, voices::ClipRate);
        QVERIFY(std::abs(double(out.size()) - voices::ClipRate * 0.5) <= voices::ClipRate * 0.002);
        // A 440 Hz tone keeps its level: nothing lost to the filter, nothing added.
        QVERIFY(std::abs(voices::speechLevelDb(out, voices::ClipRate) + 10.0) <= 0.2);
    }
};

QTEST_GUILESS_MAIN(TestShape)
#include "tst_shape.moc"
