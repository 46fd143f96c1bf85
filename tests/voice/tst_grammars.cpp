/*
 * Checks, for eleven spoken-time grammars, which sound clips are chosen for a time and caption, in
 * what order, and through which of three path slots. Phrase rows are written in a compact text
 * form that is parsed into steps, then compared both with the steps the grammar returns and with
 * what is played and left in the state after speaking. Separate tests pin the choice of routine by
 * type name, the way clip paths are built, and the list of clips a voice folder needs. That list
 * is compared with the clips gathered by running the grammar over the whole dial, so a change to a
 * grammar's clips usually means changing its rows, its count and its required list together.
 */
#include "ClipNames.h"
#include "Grammars.h"
#include "NirpState.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Folder = u"Lang"_s;
// Three distinct values, so a slot that was left alone can be told from one that was written or
// mixed up with another.
const QString Old[3] = {u"old1"_s, u"old2"_s, u"old3"_s};

// Expected phrases are written as in the case tables: "07h(1) 0(3) 05m(3)" is 07h.wav through WavPath1,
// then 0.wav and 05m.wav through WavPath3. "(1)" alone plays WavPath1 as it stands.
ClipSteps parseSteps(const QString &text)
{
    // Each token needs a one-digit slot from 1 to 3 right after the bracket, since phrases()
    // indexes an array with slot - 1. "07h(1)" has its bracket at index 3, giving slot 1 and the
    // name "07h"; "(1)" has an empty name and becomes a step without a path.
    ClipSteps steps;
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype open = token.indexOf(u'(');
        const int slot = token.mid(open + 1, 1).toInt();
        const QString name = token.left(open);
        if (name.isEmpty())
            steps.append(ClipStep{slot, std::nullopt});
        else
            steps.append(ClipStep{slot, clipPath(Folder, name + u".wav"_s)});
    }
    return steps;
}

// Turns steps back into text so that a failed comparison prints both phrases in full. The whole
// path is kept, as in "Lang\07h.wav(1)", so a wrong folder also fails; a step without a path shows
// as a bare "(1)".
QString describe(const ClipSteps &steps)
{
    QStringList out;
    for (const ClipStep &s : steps)
        out.append(s.path.value_or(QString()) + u'(' + QString::number(s.slot) + u')');
    return out.join(u' ');
}

GrammarInput inputAt(const QString &hhmm, const QString &caption)
{
    // Cuts by position and skips the colon: "07:15" gives "07", "1" and "5". Nothing is validated,
    // which lets rows such as "07:x5" carry bad digits through to the grammar.
    return GrammarInput{Folder, hhmm.left(2), hhmm.mid(3, 1), hhmm.mid(4, 1), caption};
}

QString fileName(const QString &path)
{
    // Without a backslash lastIndexOf gives -1, so the cut starts at 0 and the whole string comes
    // back.
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

void row(const char *type, const char *hhmm, const char *caption, const char *steps)
{
    // The values are streamed in the order in which phrases_data() adds its columns; the two must
    // change together. Type, time and caption form the row name, so they should stay unique as a
    // set.
    QTest::addRow("%s %s %s", type, hhmm, caption) << QString::fromLatin1(type) << QString::fromLatin1(hhmm)
                                                   << QString::fromLatin1(caption) << QString::fromLatin1(steps);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", so renaming
// one of a pair breaks the link.
class TestGrammars : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phrases_data();
    void phrases();
    void dispatch_data();
    void dispatch();
    void pathsKeepFolderAndBackslash();
    void requiredClipsMatchWhatIsSpoken_data();
    void requiredClipsMatchWhatIsSpoken();
    void requiredClipsOrderAndFallback();
};

void TestGrammars::phrases_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("steps");

    // "Ja": worked examples, then one or two minutes of every case-table row.
    row("Ja", "07:05", "AM", "07h(1) 05m(3)");
    row("Ja", "07:15", "AM", "07h(1) 10(2) 05m(3)");
    row("Ja", "12:30", "PM", "12h(1) 30(2) 00m(3)");
    row("Ja", "12:00", "AM", "12h(1)");
    row("Ja", "09:47", "PM", "09h(1) 40(2) 07m(3)");
    row("Ja", "07:01", "AM", "07h(1) 01m(3)");
    row("Ja", "07:09", "AM", "07h(1) 09m(3)");
    row("Ja", "07:10", "AM", "07h(1) 10(2) 00m(3)");
    row("Ja", "07:50", "AM", "07h(1) 50(2) 00m(3)");
    row("Ja", "07:11", "AM", "07h(1) 10(2) 01m(3)");
    row("Ja", "07:59", "AM", "07h(1) 50(2) 09m(3)");
    // With the caption TEST the hour clip is left out, so on the full hour "Ja" has nothing to say
    // and the expected phrase is empty.
    row("Ja", "12:00", "TEST", "");
    row("Ja", "12:05", "TEST", "05m(3)");
    row("Ja", "12:35", "TEST", "30(2) 05m(3)");
    // Digits out of range end the phrase after the hour clip.
    row("Ja", "07:65", "AM", "07h(1)");
    row("Ja", "07:0x", "AM", "07h(1)");
    // A bad tens digit also silences a valid ones digit: the 5 is not spoken as 05m.
    row("Ja", "07:x5", "AM", "07h(1)");

    // "En"
    row("En", "07:05", "AM", "07h(1) 0(3) 05m(3)");
    row("En", "07:15", "AM", "07h(1) 15m(2)");
    row("En", "12:30", "PM", "12h(1) 30(2) 00m(3)");
    row("En", "12:00", "AM", "12h(1) oclock(1)");
    row("En", "11:59", "PM", "11h(1) 50(2) 09m(3)");
    row("En", "07:01", "AM", "07h(1) 0(3) 01m(3)");
    row("En", "07:10", "AM", "07h(1) 10m(2)");
    row("En", "07:19", "AM", "07h(1) 19m(2)");
    row("En", "07:20", "AM", "07h(1) 20(2) 00m(3)");
    row("En", "07:21", "AM", "07h(1) 20(2) 01m(3)");
    row("En", "07:40", "AM", "07h(1) 40(2) 00m(3)");
    row("En", "12:00", "TEST", "oclock(1)");
    row("En", "12:05", "TEST", "0(3) 05m(3)");
    row("En", "12:25", "TEST", "20(2) 05m(3)");
    row("En", "07:70", "AM", "07h(1)");
    row("En", "07:0x", "AM", "07h(1)");

    // "Ch"
    row("Ch", "07:05", "AM", "07h(1) 05m(3)");
    row("Ch", "07:12", "AM", "07h(1) 10(2) 2m(3)");
    row("Ch", "07:21", "AM", "07h(1) 20(2) 01m(3)");
    row("Ch", "12:30", "PM", "12h(1) 30(2) 00m(3)");
    row("Ch", "12:00", "AM", "12h(1)");
    row("Ch", "11:59", "PM", "11h(1) 50(2) 09m(3)");
    row("Ch", "07:02", "AM", "07h(1) 02m(3)");
    row("Ch", "07:10", "AM", "07h(1) 10(2) 00m(3)");
    row("Ch", "07:52", "AM", "07h(1) 50(2) 2m(3)");
    row("Ch", "07:13", "AM", "07h(1) 10(2) 03m(3)");
    row("Ch", "12:00", "TEST", "");
    row("Ch", "12:42", "TEST", "40(2) 2m(3)");
    row("Ch", "07:62", "AM", "07h(1)");

    // "Th": the half of the day comes from the caption; any other caption replays WavPath1 as it stands.
    row("Th", "07:05", "AM", "07hAM(1) 05m(3)");
    row("Th", "07:12", "AM", "07hAM(1) 10(2) 02m(3)");
    row("Th", "07:21", "AM", "07hAM(1) 20(2) 1m(3)");
    row("Th", "12:30", "PM", "12hPM(1) 30(2) 00m(3)");
    row("Th", "12:00", "AM", "12hAM(1)");
    row("Th", "11:59", "PM", "11hPM(1) 50(2) 09m(3)");
    row("Th", "12:00", "PM", "12hPM(1)");
    row("Th", "07:01", "AM", "07hAM(1) 01m(3)");
    row("Th", "07:51", "PM", "07hPM(1) 50(2) 1m(3)");
    row("Th", "07:40", "PM", "07hPM(1) 40(2) 00m(3)");
    row("Th", "07:05", "", "(1) 05m(3)");
    row("Th", "07:05", "am", "(1) 05m(3)");
    row("Th", "07:31", "Text1", "(1) 30(2) 1m(3)");
    row("Th", "12:00", "TEST", "");
    row("Th", "12:21", "TEST", "20(2) 1m(3)");

    // "Ta"
    row("Ta", "07:05", "AM", "07h(1) 05m(3)");
    row("Ta", "07:12", "AM", "07h(1) 10(2) 02m(3)");
    row("Ta", "07:21", "AM", "07h(1) 20(2) 01m(3)");
    row("Ta", "12:30", "PM", "12h(1) 30m(2)");
    row("Ta", "12:00", "AM", "12h(1)");
    row("Ta", "11:59", "PM", "11h(1) 50(2) 09m(3)");
    row("Ta", "07:20", "AM", "07h(1) 20(2) 00m(3)");
    row("Ta", "07:40", "AM", "07h(1) 40(2) 00m(3)");
    row("Ta", "07:31", "AM", "07h(1) 30(2) 01m(3)");
    row("Ta", "07:39", "AM", "07h(1) 30(2) 09m(3)");
    row("Ta", "12:30", "TEST", "30m(2)");
    row("Ta", "12:00", "TEST", "");

    // "Ru", "Fr", "It"
    row("Ru", "07:05", "AM", "07(1) 05(3)");
    row("Ru", "07:15", "AM", "07(1) 15(2)");
    row("Ru", "07:21", "AM", "07(1) 20(2) 01(3)");
    row("Ru", "12:30", "PM", "12(1) 30(3)");
    row("Ru", "12:00", "AM", "12(1)");
    row("Ru", "11:59", "PM", "11(1) 50(2) 09(3)");
    row("Ru", "01:01", "AM", "01(1) 01(3)");
    row("Ru", "07:10", "AM", "07(1) 10(2)");
    row("Ru", "07:40", "AM", "07(1) 40(3)");
    row("Ru", "07:22", "AM", "07(1) 20(2) 02(3)");
    row("Ru", "12:00", "TEST", "");
    row("Ru", "12:51", "TEST", "50(2) 01(3)");
    // From 21 on, a ones digit of 1 gets a whole clip in slot 3 (21, 41, 51), while 22 splits into
    // 20 and 02. Round tens stay in slot 2.
    row("Fr", "07:05", "AM", "07(1) 05(3)");
    row("Fr", "07:15", "AM", "07(1) 15(2)");
    row("Fr", "07:21", "AM", "07(1) 21(3)");
    row("Fr", "12:30", "PM", "12(1) 30(2)");
    row("Fr", "12:00", "AM", "12(1)");
    row("Fr", "11:59", "PM", "11(1) 50(2) 09(3)");
    row("Fr", "07:19", "AM", "07(1) 19(2)");
    row("Fr", "07:50", "AM", "07(1) 50(2)");
    row("Fr", "07:51", "AM", "07(1) 51(3)");
    row("Fr", "07:22", "AM", "07(1) 20(2) 02(3)");
    row("Fr", "12:41", "TEST", "41(3)");
    // Minutes below ten play 00 and then the digit, both through slot 3, so the second path
    // overwrites the first only after it has been played.
    row("It", "07:05", "AM", "07(1) 00(3) 05(3)");
    row("It", "07:15", "AM", "07(1) 15(2)");
    row("It", "07:21", "AM", "07(1) 20(2) 01(3)");
    row("It", "12:30", "PM", "12(1) 30(2)");
    row("It", "12:00", "AM", "12(1)");
    row("It", "11:59", "PM", "11(1) 50(2) 09(3)");
    row("It", "07:01", "AM", "07(1) 00(3) 01(3)");
    row("It", "07:10", "AM", "07(1) 10(2)");
    row("It", "07:20", "AM", "07(1) 20(2)");
    row("It", "07:31", "AM", "07(1) 30(2) 01(3)");
    row("It", "12:05", "TEST", "00(3) 05(3)");
    row("It", "12:00", "TEST", "");

    // "Sp"
    row("Sp", "07:05", "AM", "07h(1) y(2) 05(3)");
    row("Sp", "07:15", "AM", "07h(1) y(2) 15(2)");
    row("Sp", "07:20", "AM", "07h(1) y(2) 20(2) 00(3)");
    row("Sp", "07:25", "AM", "07h(1) y(2) 20(2) 05(3)");
    row("Sp", "12:30", "PM", "12h(1) y(2) 30(2)");
    row("Sp", "12:00", "AM", "12h(1)");
    row("Sp", "11:59", "PM", "11h(1) y(2) 50y(2) 09(3)");
    row("Sp", "07:01", "AM", "07h(1) y(2) 01(3)");
    row("Sp", "07:10", "AM", "07h(1) y(2) 10(2)");
    row("Sp", "07:29", "AM", "07h(1) y(2) 20(2) 09(3)");
    row("Sp", "07:40", "AM", "07h(1) y(2) 40(2)");
    row("Sp", "07:31", "AM", "07h(1) y(2) 30y(2) 01(3)");
    row("Sp", "12:00", "TEST", "");
    row("Sp", "12:05", "TEST", "05(3)");
    row("Sp", "12:15", "TEST", "15(2)");
    row("Sp", "12:20", "TEST", "20(2) 00(3)");
    row("Sp", "12:45", "TEST", "40y(2) 05(3)");

    // "Ge", "Da"
    row("Ge", "07:05", "AM", "07(1) oclock(1) 05(3)");
    row("Ge", "07:15", "AM", "07(1) oclock(1) 15(2)");
    row("Ge", "07:25", "AM", "07(1) oclock(1) 05m(3) 20(2)");
    row("Ge", "12:30", "PM", "12(1) oclock(1) 30(2)");
    row("Ge", "12:00", "AM", "12(1) oclock(1)");
    row("Ge", "11:59", "PM", "11(1) oclock(1) 09m(3) 50(2)");
    row("Ge", "07:20", "AM", "07(1) oclock(1) 20(2)");
    row("Ge", "07:21", "AM", "07(1) oclock(1) 01m(3) 20(2)");
    row("Ge", "07:01", "AM", "07(1) oclock(1) 01(3)");
    row("Ge", "07:10", "AM", "07(1) oclock(1) 10(2)");
    row("Ge", "12:00", "TEST", "");
    row("Ge", "12:25", "TEST", "05m(3) 20(2)");
    row("Ge", "07:65", "AM", "07(1) oclock(1)");
    // The minutes come first and the hour last. Round tens are preceded by 00m, as in 07:20, and
    // the full hour plays 00 without oclock. TEST drops oclock and the hour, yet 12:00 still plays
    // 00, where "Ge" is silent.
    row("Da", "07:05", "AM", "05(3) oclock(1) 07(1)");
    row("Da", "07:15", "AM", "15(2) oclock(1) 07(1)");
    row("Da", "07:25", "AM", "05m(3) 20(2) oclock(1) 07(1)");
    row("Da", "12:30", "PM", "00m(3) 30(2) oclock(1) 12(1)");
    row("Da", "12:00", "AM", "00(3) 12(1)");
    row("Da", "11:59", "PM", "09m(3) 50(2) oclock(1) 11(1)");
    row("Da", "07:20", "AM", "00m(3) 20(2) oclock(1) 07(1)");
    row("Da", "07:01", "AM", "01(3) oclock(1) 07(1)");
    row("Da", "07:19", "AM", "19(2) oclock(1) 07(1)");
    row("Da", "12:00", "TEST", "00(3)");
    row("Da", "12:05", "TEST", "05(3)");
    row("Da", "12:25", "TEST", "05m(3) 20(2)");
    // An out-of-range tens digit drops only the minute clips.
    row("Da", "07:65", "AM", "oclock(1) 07(1)");

    // Types outside the dispatch table speak as "Ja".
    row("ja", "07:15", "AM", "07h(1) 10(2) 05m(3)");
    row("", "07:15", "AM", "07h(1) 10(2) 05m(3)");
    // The full hour tells the two grammars apart: "En" would add oclock(1), so its absence proves
    // that the type is matched by exact case.
    row("EN", "12:00", "AM", "12h(1)");
    row("Random", "07:05", "AM", "07h(1) 05m(3)");
}

void TestGrammars::phrases()
{
    QFETCH(QString, type);
    QFETCH(QString, time);
    QFETCH(QString, caption);
    QFETCH(QString, steps);

    const ClipSteps expected = parseSteps(steps);
    // The steps are checked first, on their own, so a wrong phrase is reported here and a failure
    // further down points to the slots or the playing.
    QCOMPARE(describe(grammarSteps(type, inputAt(time, caption))), describe(expected));

    // Through SpeakByType: each path lands in its slot before it is played; unused slots keep old paths.
    NirpState state;
    state.LangFolder = Folder;
    state.CurLangType = type;
    state.HourText = time.left(2);
    state.MinTens = time.mid(3, 1);
    state.MinOnes = time.mid(4, 1);
    state.WavPath1 = Old[0];
    state.WavPath2 = Old[1];
    state.WavPath3 = Old[2];
    QStringList played;
    SpeakByType(state, caption, [&](const QString &path) { played.append(path); });

    // Replays the expected steps on a copy of the starting slots. For "Ge" at 07:25 slot 1 holds
    // 07 and then oclock, so four clips are played while the slots end as oclock, 20 and 05m. A
    // step without a path plays what its slot already holds: old1 for "Th" with an empty caption.
    QString slots[3] = {Old[0], Old[1], Old[2]};
    QStringList expectedPlays;
    for (const ClipStep &s : expected) {
        if (s.path)
            slots[s.slot - 1] = *s.path;
        expectedPlays.append(slots[s.slot - 1]);
    }
    QCOMPARE(played, expectedPlays);
    QCOMPARE(state.WavPath1, slots[0]);
    QCOMPARE(state.WavPath2, slots[1]);
    QCOMPARE(state.WavPath3, slots[2]);
}

void TestGrammars::dispatch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<void *>("routine");
    const auto add = [](const char *type, GrammarRoutine r) {
        // Function pointers travel as void * because the test column needs a type Qt's meta-type
        // system knows; dispatch() casts its side the same way before comparing.
        QTest::newRow(*type ? type : "empty") << QString::fromLatin1(type) << reinterpret_cast<void *>(r);
    };
    add("Ja", SpeakJa);
    add("En", SpeakEn);
    add("Th", SpeakTh);
    add("Da", SpeakDa);
    add("It", SpeakIt);
    add("Ge", SpeakGe);
    add("Ta", SpeakTa);
    add("Sp", SpeakSp);
    add("Fr", SpeakFr);
    add("Ru", SpeakRu);
    add("Ch", SpeakCh);
    add("ja", SpeakJa);
    add("en", SpeakJa);
    // The trailing space is deliberate: the name is not trimmed before it is looked up.
    add("En ", SpeakJa);
    add("", SpeakJa);
    add("Eng", SpeakJa);
}

void TestGrammars::dispatch()
{
    QFETCH(QString, type);
    QFETCH(void *, routine);
    QCOMPARE(reinterpret_cast<void *>(grammarFor(type)), routine);
}

void TestGrammars::pathsKeepFolderAndBackslash()
{
    const auto paths = [](const QString &folder) {
        QStringList out;
        for (const ClipStep &s : SpeakJa(GrammarInput{folder, u"07"_s, u"0"_s, u"5"_s, u"AM"_s}))
            out.append(*s.path);
        // Reading *s.path without a check relies on "Ja" giving a path with each step.
        return out;
    };
    QCOMPARE(paths(u"Japanese"_s), QStringList({u"Japanese\\07h.wav"_s, u"Japanese\\05m.wav"_s}));
    // No language ever chosen: the paths begin with the backslash.
    QCOMPARE(paths(QString()), QStringList({u"\\07h.wav"_s, u"\\05m.wav"_s}));
    // The folder is used as it stands, spaces and non-Latin letters included.
    QCOMPARE(paths(u"日本語 2"_s).first(), u"日本語 2\\07h.wav"_s);
}

void TestGrammars::requiredClipsMatchWhatIsSpoken_data()
{
    // The counts can be derived from the rows. "Ja" needs 12 hours, 5 tens and 00m to 09m, which
    // makes 27. "Ru" needs only 23, because its hours 01 to 12 double as minute clips, leaving 13
    // to 19 and four tens to add.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::newRow("Ja") << u"Ja"_s << 27;
    QTest::newRow("En") << u"En"_s << 38;
    QTest::newRow("Th") << u"Th"_s << 40;
    QTest::newRow("Ta") << u"Ta"_s << 28;
    QTest::newRow("Ch") << u"Ch"_s << 28;
    QTest::newRow("Ru") << u"Ru"_s << 23;
    QTest::newRow("Fr") << u"Fr"_s << 27;
    QTest::newRow("It") << u"It"_s << 24;
    QTest::newRow("Sp") << u"Sp"_s << 40;
    QTest::newRow("Ge") << u"Ge"_s << 33;
    QTest::newRow("Da") << u"Da"_s << 35;
}

void TestGrammars::requiredClipsMatchWhatIsSpoken()
{
    QFETCH(QString, type);
    QFETCH(int, count);

    const QStringList required = requiredClips(type);
    QCOMPARE(required.size(), count);
    // Rules out duplicates in the list; the sorted comparison at the end would report them less
    // clearly, as the spoken set holds each name once.
    QCOMPARE(QSet<QString>(required.begin(), required.end()).size(), count);

    // Every time of the dial, in both halves of the day and under the test marker.
    QSet<QString> spoken;
    for (int h = 1; h <= 12; ++h) {
        for (int m = 0; m < 60; ++m) {
            // These captions make the grammars name a path for each step. Another caption would
            // make "Th" replay its first slot, and the has_value() check below would fail.
            for (const QString &caption : {u"AM"_s, u"PM"_s, TestMarker}) {
                const QString hh = QString::number(h).rightJustified(2, u'0');
                const GrammarInput in{Folder, hh, QString::number(m / 10), QString::number(m % 10), caption};
                for (const ClipStep &s : grammarSteps(type, in)) {
                    QVERIFY(s.path.has_value());
                    QVERIFY(s.path->startsWith(Folder + u'\\'));
                    spoken.insert(fileName(*s.path));
                }
            }
        }
    }
    QStringList spokenSorted(spoken.begin(), spoken.end());
    QStringList requiredSorted = required;
    // A QSet has no fixed order, so both sides are sorted. Equality then works both ways: no clip
    // is spoken that is not listed, and none is listed that is never spoken.
    spokenSorted.sort();
    requiredSorted.sort();
    QCOMPARE(spokenSorted, requiredSorted);
}

void TestGrammars::requiredClipsOrderAndFallback()
{
    // The lists come in documentation order, so a listing of a folder reads like the voice documentation.
    const QStringList ja = {u"01h.wav"_s, u"02h.wav"_s, u"03h.wav"_s, u"04h.wav"_s, u"05h.wav"_s, u"06h.wav"_s,
                            u"07h.wav"_s, u"08h.wav"_s, u"09h.wav"_s, u"10h.wav"_s, u"11h.wav"_s, u"12h.wav"_s,
                            u"10.wav"_s,  u"20.wav"_s,  u"30.wav"_s,  u"40.wav"_s,  u"50.wav"_s,  u"00m.wav"_s,
                            u"01m.wav"_s, u"02m.wav"_s, u"03m.wav"_s, u"04m.wav"_s, u"05m.wav"_s, u"06m.wav"_s,
                            u"07m.wav"_s, u"08m.wav"_s, u"09m.wav"_s};
    QCOMPARE(requiredClips(u"Ja"_s), ja);
    // An unknown or empty type gets the "Ja" list, matching the fallback used when speaking.
    QCOMPARE(requiredClips(u"ja"_s), ja);
    QCOMPARE(requiredClips(QString()), ja);

    const QStringList sp = requiredClips(u"Sp"_s);
    QCOMPARE(sp.mid(11, 3), QStringList({u"12h.wav"_s, u"y.wav"_s, u"00.wav"_s}));
    // Index 33 follows 12 hours, y, 00 to 09 and 10 to 19 (12 + 1 + 10 + 10), so this slice is the
    // whole tail of the 40 clips.
    QCOMPARE(sp.mid(33), QStringList({u"20.wav"_s, u"30.wav"_s, u"40.wav"_s, u"50.wav"_s, u"30y.wav"_s, u"40y.wav"_s,
                                      u"50y.wav"_s}));
    const QStringList th = requiredClips(u"Th"_s);
    // The twelve AM hours fill indexes 0 to 11, so the PM hours begin at 12.
    QCOMPARE(th.at(12), u"01hPM.wav"_s);
    QCOMPARE(th.at(34), u"1m.wav"_s);
}

QTEST_GUILESS_MAIN(TestGrammars)
#include "tst_grammars.moc"
