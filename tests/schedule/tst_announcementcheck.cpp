/*
 * Checks when the time is announced, first as single calls, then over simulated days, then with a
 * record that limits a minute to one announcement. Clock text passes through FormatTime12, which
 * also sets Hour24, and announcementDue combines the interval test with the hour window. That
 * check alone accepts seconds 00 and 01 of a due minute. In oncePerMinute, forgetOtherMinute and
 * takeMinute work on a shared AnnouncedMinute to drop the second hit.
 */
#include "AnnouncementCheck.h"
#include "IntervalTable.h"
#include "NirpState.h"
#include "TimeText.h"

#include <QDateTime>
#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

const QString Window = u"  Start  End"_s;
// This caption, with its leading blank, switches the window off; the odd caption row below shows
// that a different text keeps the window on.
const QString AllDay = u" All Day"_s;

// Runs the check for every second of one day as the tick does: clock text, FormatTime12, then the check with
// the Hour24 it set. Returns the seconds that announce, as "HH:mm:ss".
QStringList announcedSeconds(int intervalMin, const QString &caption, int start, int end)
{
    // The state lives through the whole day, so FormatTime12 has to run before state.Hour24 is
    // read for the same second.
    NirpState state;
    QStringList announced;
    for (int secs = 0; secs < 24 * 3600; ++secs) {
        const QTime t = QTime(0, 0).addSecs(secs);
        const QString tick = FormatTime12(state, clockText(t));
        if (announcementDue(qint16(intervalMin), tick, t.minute(), state.Hour24, caption, qint16(start), qint16(end)))
            announced.append(t.toString(u"HH:mm:ss"_s));
    }
    return announced;
}

// Each announced minute passes at its seconds 00 and 01.
QStringList atSecondsZeroAndOne(const QStringList &minutes)
{
    // Both seconds are expected because announcedSeconds keeps no record of minutes already
    // announced.
    QStringList seconds;
    for (const QString &m : minutes)
        seconds << m + u":00"_s << m + u":01"_s;
    return seconds;
}

// Pads both parts to two digits, so hhmm(6, 0) gives "06:00" and the texts sort in order of time.
QString hhmm(int h, int m)
{
    return u"%1:%2"_s.arg(h, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'));
}

} // namespace

// The slots share no fields: those that simulate ticks build their own state, so each can be run
// alone.
class TestAnnouncementCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void intervalTest_data();
    void intervalTest();
    void simulatedDay_data();
    void simulatedDay();
    void endHourMinuteZeroWhateverInterval_data();
    void endHourMinuteZeroWhateverInterval();
    void oncePerMinute_data();
    void oncePerMinute();
};

// The tick text supplies the second and the separate argument the minute. With interval 5, minute
// 5 leaves remainder 0 and is due, while minute 6 leaves 1 and is not.
void TestAnnouncementCheck::intervalTest_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("due");
    QTest::newRow("second 00") << 5 << u"AM 07:05:00"_s << 5 << true;
    QTest::newRow("second 01") << 5 << u"AM 07:05:01"_s << 5 << true;
    QTest::newRow("second 02") << 5 << u"AM 07:05:02"_s << 5 << false;
    QTest::newRow("second 10") << 5 << u"AM 07:05:10"_s << 5 << false;
    QTest::newRow("second 59") << 5 << u"AM 07:05:59"_s << 5 << false;
    QTest::newRow("not a multiple") << 5 << u"AM 07:06:00"_s << 6 << false;
    QTest::newRow("1hour at 00") << 60 << u"PM 03:00:00"_s << 0 << true;
    QTest::newRow("1hour at 30") << 60 << u"PM 03:30:00"_s << 30 << false;
    QTest::newRow("1min any minute") << 1 << u"PM 03:37:01"_s << 37 << true;
    // Minute 0 leaves remainder 0 even when divided by -1, so the interval needs its own refusal;
    // a remainder test alone would announce.
    QTest::newRow("Nothing") << -1 << u"PM 03:00:00"_s << 0 << false;
    // IntervalMin is 0 only before start-up has set it; no division by zero.
    QTest::newRow("zero interval") << 0 << u"PM 03:00:00"_s << 0 << false;
    // Minute 0 fits the interval, so the missing seconds are what must stop this one.
    QTest::newRow("empty tick text") << 5 << QString() << 0 << false;
}

void TestAnnouncementCheck::intervalTest()
{
    QFETCH(int, interval);
    QFETCH(QString, tick);
    QFETCH(int, minute);
    QFETCH(bool, due);
    QCOMPARE(intervalDue(qint16(interval), tick, minute), due);
    // With the window switched off the whole check is the interval test.
    QCOMPARE(announcementDue(qint16(interval), tick, minute, 7, AllDay, 6, 18), due);
}

void TestAnnouncementCheck::simulatedDay_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("minutes");

    QStringList m;
    for (int h = 6; h < 18; ++h)
        m << hhmm(h, 0) << hhmm(h, 30);
    // The end hour adds just its minute 00, so 18:30 stays silent. The row expects 12 * 2 + 1 = 25
    // minutes.
    m << u"18:00"_s;
    QTest::newRow("6-18 every 30 min") << 30 << Window << 6 << 18 << m;

    // A start later than the end means the window runs over midnight. In day order its morning
    // part, 00:00 to 06:00, comes before 22:00 and 23:00.
    m = QStringList{u"00:00"_s, u"01:00"_s, u"02:00"_s, u"03:00"_s, u"04:00"_s,
                    u"05:00"_s, u"06:00"_s, u"22:00"_s, u"23:00"_s};
    QTest::newRow("22-6 hourly over midnight") << 60 << Window << 22 << 6 << m;

    m.clear();
    for (int h = 0; h < 24; ++h)
        for (int min = 0; min < 60; min += 15)
            m << hhmm(h, min);
    QTest::newRow("all day every 15 min") << 15 << AllDay << 6 << 18 << m;

    m.clear();
    for (int h = 0; h < 24; ++h)
        m << hhmm(h, 0);
    QTest::newRow("all day hourly") << 60 << AllDay << 9 << 9 << m;

    QTest::newRow("Nothing in a window") << -1 << Window << 6 << 18 << QStringList();
    QTest::newRow("Nothing all day") << -1 << AllDay << 6 << 18 << QStringList();

    // With equal bounds the rule for the end hour wins over the one for the start hour: 09:00
    // passes, but 09:05 does not, although the interval is 5.
    QTest::newRow("S = E once a day") << 5 << Window << 9 << 9 << QStringList{u"09:00"_s};
    QTest::newRow("S = E = 0") << 1 << Window << 0 << 0 << QStringList{u"00:00"_s};

    // Every minute up to 17:59, then the end hour's minute 00 and nothing after.
    m.clear();
    for (int h = 6; h < 18; ++h)
        for (int min = 0; min < 60; ++min)
            m << hhmm(h, min);
    m << u"18:00"_s;
    QTest::newRow("6-18 every minute") << 1 << Window << 6 << 18 << m;

    m.clear();
    for (int min = 0; min < 60; min += 10)
        m << hhmm(23, min);
    // End hour 0 belongs to the window with its minute 00, and that minute comes first in the
    // simulated day.
    m.prepend(u"00:00"_s);
    QTest::newRow("23-0 every 10 min") << 10 << Window << 23 << 0 << m;

    // A caption that is neither of the two still means a window.
    QTest::newRow("odd caption keeps window")
        << 60 << u"Start End"_s << 20 << 22 << QStringList{u"20:00"_s, u"21:00"_s, u"22:00"_s};
}

void TestAnnouncementCheck::simulatedDay()
{
    QFETCH(int, interval);
    QFETCH(QString, caption);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QStringList, minutes);
    // announcedSeconds returns its list in day order, so the expected minutes are sorted to match,
    // whatever order a row lists them in.
    minutes.sort();
    QCOMPARE(announcedSeconds(interval, caption, start, end), atSecondsZeroAndOne(minutes));
}

void TestAnnouncementCheck::endHourMinuteZeroWhateverInterval_data()
{
    QTest::addColumn<int>("interval");
    // The temporary Latin-1 bytes last until the statement ends, and Qt Test keeps its own copy of
    // the row name. The cast gives the value the type declared for the column, which Qt Test
    // checks.
    for (const IntervalItem &item : intervalItems())
        QTest::newRow(QStringView(item.name).toString().toLatin1().constData()) << int(item.minutes);
}

void TestAnnouncementCheck::endHourMinuteZeroWhateverInterval()
{
    QFETCH(int, interval);
    const bool due = announcementDue(qint16(interval), u"PM 06:00:00"_s, 0, 18, Window, 6, 18);
    // Minute 0 is a multiple of every positive interval, so at 18:00 just the -1 entry stays
    // silent.
    QCOMPARE(due, interval != -1);
    // One hour past the end even minute 00 is refused.
    QVERIFY(!announcementDue(qint16(interval), u"PM 07:00:00"_s, 0, 19, Window, 6, 18));
}

void TestAnnouncementCheck::oncePerMinute_data()
{
    // The ticks that ran, as "yyyy-MM-dd HH:mm:ss", every minute due ("1min", all day); the ticks that announce.
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("announced");
    const QString d = u"2026-10-21 "_s;
    QTest::newRow("00 announces, 01 does not")
        << QStringList{d + u"10:04:59"_s, d + u"10:05:00"_s, d + u"10:05:01"_s, d + u"10:05:02"_s}
        << QStringList{d + u"10:05:00"_s};
    QTest::newRow("00 missed, 01 announces")
        << QStringList{d + u"10:04:59"_s, d + u"10:05:01"_s, d + u"10:05:02"_s} << QStringList{d + u"10:05:01"_s};
    QTest::newRow("announcement longer than a second")
        << QStringList{d + u"10:05:00"_s, d + u"10:05:02"_s} << QStringList{d + u"10:05:00"_s};
    // The tick at 10:06:03 comes too late for seconds 00 and 01, so minute 10:06 is skipped and
    // not made up for later.
    QTest::newRow("announcement longer than a minute")
        << QStringList{d + u"10:05:00"_s, d + u"10:06:03"_s, d + u"10:07:00"_s}
        << QStringList{d + u"10:05:00"_s, d + u"10:07:00"_s};
    QTest::newRow("the next minutes again")
        << QStringList{d + u"10:05:00"_s, d + u"10:05:01"_s, d + u"10:06:00"_s, d + u"10:06:01"_s, d + u"10:07:01"_s}
        << QStringList{d + u"10:05:00"_s, d + u"10:06:00"_s, d + u"10:07:01"_s};
    // The tick at 10:04:50 lies in another minute and clears the record, so 10:05:00 may announce
    // a second time.
    QTest::newRow("clock set back over the minute")
        << QStringList{d + u"10:05:00"_s, d + u"10:05:30"_s, d + u"10:04:50"_s, d + u"10:05:00"_s, d + u"10:05:01"_s}
        << QStringList{d + u"10:05:00"_s, d + u"10:05:00"_s};
    // Here the clock never leaves minute 10:05, so the record holds and the repeated seconds stay
    // silent.
    QTest::newRow("clock set back within the minute")
        << QStringList{d + u"10:05:01"_s, d + u"10:05:00"_s, d + u"10:05:01"_s} << QStringList{d + u"10:05:01"_s};
    // The time of day is the same in both ticks, so forgetOtherMinute sees no change; the date
    // given to takeMinute tells them apart.
    QTest::newRow("the same minute a day later") << QStringList{d + u"10:05:00"_s, u"2026-10-22 10:05:01"_s}
                                                 << QStringList{d + u"10:05:00"_s, u"2026-10-22 10:05:01"_s};
}

void TestAnnouncementCheck::oncePerMinute()
{
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, announced);
    NirpState state;
    // The record must outlive the single tick, since it carries the announced minute from one tick
    // to the next.
    AnnouncedMinute record;
    QStringList made;
    for (const QString &text : ticks) {
        const QDateTime at = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
        // A mistyped row fails here instead of sending an invalid time through the check.
        QVERIFY(at.isValid());
        const QString tick = FormatTime12(state, clockText(at.time()));
        // This runs on every tick, due or not; inside the condition below it would miss 10:04:50
        // in the row with the clock set back.
        forgetOtherMinute(record, at.time());
        // takeMinute changes the record, so it has to come second: a tick that is not due must not
        // use up the minute.
        if (announcementDue(1, tick, at.time().minute(), state.Hour24, AllDay, 6, 18) &&
            takeMinute(record, at.date(), at.time()))
            made << text;
    }
    // The list keeps repeats, so an announcement made twice at the same clock time counts as two.
    QCOMPARE(made, announced);
}

QTEST_APPLESS_MAIN(TestAnnouncementCheck)
#include "tst_announcementcheck.moc"
