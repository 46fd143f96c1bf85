#include "Announce.h"
#include "Grammars.h"
#include "NirpState.h"
#include "TimeText.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TestAnnounce : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomPickWeights();
    void randomPickNeverLast();
    void randomPickSmallLists();
    void randomPickHalvesGoToEven();
    void presetPaths();
    void presetsThenGrammar_data();
    void presetsThenGrammar();
    void prefetchKnowsReplayedSlots();
};

void TestAnnounce::randomPickWeights()
{
    // Three languages and "Random": index 0 has half the weight of 1 and 2.
    constexpr int grid = 100000;
    int hits[4] = {};
    for (int i = 0; i < grid; ++i)
        ++hits[randomPickIndex(4, (i + 0.5) / grid)];
    QCOMPARE(hits[3], 0);
    QVERIFY2(std::abs(hits[0] - 20000) <= 2, qPrintable(QString::number(hits[0])));
    QVERIFY2(std::abs(hits[1] - 40000) <= 2, qPrintable(QString::number(hits[1])));
    QVERIFY2(std::abs(hits[2] - 40000) <= 2, qPrintable(QString::number(hits[2])));
}

void TestAnnounce::randomPickNeverLast()
{
    const double almostOne = std::nextafter(1.0, 0.0);
    for (int n = 2; n <= 30; ++n) {
        int highest = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double r = i == 1000 ? almostOne : i / 1000.0;
            const int k = randomPickIndex(n, r);
            QVERIFY(k >= 0 && k <= n - 2);
            highest = std::max(highest, k);
        }
        // Every language can come out, only "Random" cannot.
        QCOMPARE(highest, n - 2);
    }
    // A generator that broke its range still cannot pick "Random" or fall off the list: with n = 3,
    // r = 1 would round 1.5 up to the last index.
    QCOMPARE(randomPickIndex(3, 1.0), 1);
    QCOMPARE(randomPickIndex(4, -0.5), 0);
}

void TestAnnounce::randomPickSmallLists()
{
    // One language and "Random": always the language.
    for (double r : {0.0, 0.25, 0.5, 0.999, std::nextafter(1.0, 0.0)})
        QCOMPARE(randomPickIndex(2, r), 0);
    // Only "Random" is left: it is picked itself.
    for (double r : {0.0, 0.5, std::nextafter(1.0, 0.0)})
        QCOMPARE(randomPickIndex(1, r), 0);
    // Nothing to pick from.
    QCOMPARE(randomPickIndex(0, 0.5), -1);
    QCOMPARE(randomPickIndex(-3, 0.5), -1);

    QCOMPARE(randomPick({u"English"_s, u"Random"_s}, 0.9), std::optional<QString>(u"English"_s));
    QCOMPARE(randomPick({u"Random"_s}, 0.3), std::optional<QString>(u"Random"_s));
    QCOMPARE(randomPick({}, 0.3), std::nullopt);
    QCOMPARE(randomPick({u"A"_s, u"B"_s, u"C"_s, u"Random"_s}, 0.7), std::optional<QString>(u"C"_s));
}

void TestAnnounce::randomPickHalvesGoToEven()
{
    // With n = 4 the scale is 2.5: r = 0.2 gives 0.5 and r = 0.6 gives 1.5.
    QCOMPARE(0.2 * 2.5, 0.5);
    QCOMPARE(0.6 * 2.5, 1.5);
    QCOMPARE(randomPickIndex(4, 0.2), 0);
    QCOMPARE(randomPickIndex(4, 0.6), 2);
    // n = 6, scale 4.5: r = 0.5 gives 2.25 (2), r = 0.75 gives 3.375 (3).
    QCOMPARE(randomPickIndex(6, 0.5), 2);
    QCOMPARE(randomPickIndex(6, 0.75), 3);
}

void TestAnnounce::presetPaths()
{
    NirpState state;
    state.LangFolder = u"English"_s;
    state.HourText = u"07"_s;
    state.MinTens = u"3"_s;
    state.MinOnes = u"0"_s;
    fillPresetSlots(state);
    QCOMPARE(state.WavPath1, u"English\\07h.wav"_s);
    QCOMPARE(state.WavPath2, u"English\\30.wav"_s);
    QCOMPARE(state.WavPath3, u"English\\00m.wav"_s);

    fillTestSlots(state);
    QCOMPARE(state.WavPath1, u"TEST"_s);
    QCOMPARE(state.WavPath2, u"TEST"_s);
    QCOMPARE(state.WavPath3, u"TEST"_s);
}

// The alarm-time announcement and the voice test steps without their windows: format the time, cut it,
// preset the slots, speak. "clips" are the file names played, "slots" WavPath1..3 afterwards.
void TestAnnounce::presetsThenGrammar_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("clips");
    QTest::addColumn<QString>("slots");

    const auto row = [](const char *type, const char *kind, const char *clock, const char *clips, const char *slots) {
        QTest::addRow("%s %s %s", type, kind, clock)
            << QString::fromLatin1(type) << QString::fromLatin1(kind) << QString::fromLatin1(clock)
            << QString::fromLatin1(clips) << QString::fromLatin1(slots);
    };
    row("En", "alarm", "07:30:00", "07h 30 00m", "07h 30 00m");
    row("En", "alarm", "7:05:00", "07h 0 05m", "07h 00 05m");
    row("En", "alarm", "00:00:00", "12h oclock", "oclock 00 00m");
    row("En", "alarm", "18:45:00", "06h 40 05m", "06h 40 05m");
    row("Ge", "alarm", "07:30:00", "07 oclock 30", "oclock 30 00m");
    row("Ge", "alarm", "7:05:00", "07 oclock 05", "oclock 00 05");
    row("Ge", "alarm", "00:00:00", "12 oclock", "oclock 00 00m");
    row("Ge", "alarm", "18:45:00", "06 oclock 05m 40", "oclock 40 05m");

    row("En", "hour", "00:00:00", "12h oclock", "oclock 00 00m");
    row("En", "hour", "13:00:00", "01h oclock", "oclock 00 00m");
    row("Da", "hour", "00:00:00", "00 12", "12 00 00");
    row("Da", "hour", "13:00:00", "00 01", "01 00 00");
    row("Th", "hour", "00:00:00", "12hAM", "12hAM 00 00m");
    row("Th", "hour", "12:00:00", "12hPM", "12hPM 00 00m");

    row("En", "minute", "00:00:00", "oclock", "oclock TEST TEST");
    row("En", "minute", "00:05:00", "0 05m", "TEST TEST 05m");
    row("En", "minute", "00:25:00", "20 05m", "TEST 20 05m");
    row("Da", "minute", "00:00:00", "00", "TEST TEST 00");
    row("Da", "minute", "00:05:00", "05", "TEST TEST 05");
    row("Da", "minute", "00:25:00", "05m 20", "TEST 20 05m");
    row("Sp", "minute", "00:05:00", "05", "TEST TEST 05");
    row("Th", "minute", "00:12:00", "10 02m", "TEST 10 02m");
}

void TestAnnounce::presetsThenGrammar()
{
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(QString, clock);
    QFETCH(QString, clips);
    QFETCH(QString, slots);

    const auto path = [](const QString &name) { return name == u"TEST" ? name : u"Voice\\"_s + name + u".wav"_s; };

    NirpState state;
    state.LangFolder = u"Voice"_s;
    state.CurLangType = type;
    state.TimeText = FormatTime12(state, clock);
    cutTimeText(state);
    QString caption;
    if (kind == u"minute") {
        caption = TestMarker;
        fillTestSlots(state);
    } else {
        // The hour tests show the test hour's half of the day; for the alarm it is the tick's caption.
        caption = state.TimeText.left(2);
        fillPresetSlots(state);
    }
    QStringList played;
    QList<QStringList> prefetched;
    SpeakByType(
        state, caption, [&](const QString &p) { played.append(p); },
        [&](const QStringList &paths) {
            QVERIFY(played.isEmpty());
            prefetched.append(paths);
        });

    // The player learns the whole announcement once, before its first clip.
    QCOMPARE(prefetched, QList<QStringList>{played});
    QStringList expectedPlays;
    for (const QString &name : clips.split(u' '))
        expectedPlays.append(path(name));
    QCOMPARE(played, expectedPlays);
    const QStringList s = slots.split(u' ');
    QCOMPARE(state.WavPath1, path(s.at(0)));
    QCOMPARE(state.WavPath2, path(s.at(1)));
    QCOMPARE(state.WavPath3, path(s.at(2)));
}

void TestAnnounce::prefetchKnowsReplayedSlots()
{
    // "Th" with a caption that is neither AM nor PM replays what WavPath1 holds; a slot written earlier in
    // the same announcement is seen with its new path.
    NirpState state;
    state.LangFolder = u"Voice"_s;
    state.CurLangType = u"Th"_s;
    state.TimeText = FormatTime12(state, u"07:25:00"_s);
    cutTimeText(state);
    state.WavPath1 = u"Old\\07hAM.wav"_s;
    QStringList played;
    QStringList prefetched;
    SpeakByType(
        state, u"XX"_s, [&](const QString &p) { played.append(p); },
        [&](const QStringList &paths) { prefetched = paths; });
    QCOMPARE(played.value(0), u"Old\\07hAM.wav"_s);
    QCOMPARE(prefetched, played);
    // Without a prefetch the clips play all the same.
    QStringList again;
    SpeakByType(state, u"XX"_s, [&](const QString &p) { again.append(p); });
    QCOMPARE(again, played);
}

QTEST_GUILESS_MAIN(TestAnnounce)
#include "tst_announce.moc"
