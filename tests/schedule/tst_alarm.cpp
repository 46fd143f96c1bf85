/*
 * Exercises when the alarm is due, how its time text is normalised, what the panel and switch hand
 * back, and how long it rings. The due test replays a whole day: each second's clock text goes
 * through FormatTime12, which sets Hour24 in the state, and alarmDue then gets both along with the
 * box text. The panel and switch tests compare returned values. The ringing tests pass one counter
 * through startRinging, countRingingStep and endRinging, so the order of those calls decides the
 * result.
 */
#include "Alarm.h"
#include "NirpState.h"
#include "TimeText.h"

#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// The alarm check for every second of one day as the tick runs it; the seconds at which it is due.
QStringList dueSeconds(bool on, const QString &boxText)
{
    // One state serves the whole day, so Hour24 has to be refreshed by FormatTime12 at every
    // second before alarmDue reads it.
    NirpState state;
    QStringList due;
    for (int secs = 0; secs < 24 * 3600; ++secs) {
        // The largest offset is 86399, which gives 23:59:59, so addSecs does not wrap round to
        // midnight here.
        const QTime t = QTime(0, 0).addSecs(secs);
        const QString tick = FormatTime12(state, clockText(t));
        if (alarmDue(on, state.Hour24, tick, boxText))
            due.append(t.toString(u"HH:mm:ss"_s));
    }
    return due;
}

// Seconds 00 to 09 of one minute "HH:mm".
QStringList firstTenSeconds(const QString &minute)
{
    QStringList seconds;
    // The fixed ":0" supplies the tens digit, so the loop has to stop at 9; a value of 10 would
    // give "07:30:010".
    for (int s = 0; s < 10; ++s)
        seconds << minute + u":0"_s + QString::number(s);
    return seconds;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data fills the table for its namesake,
// which then runs once per row. The class holds no fields, so the slots do not depend on one
// another.
class TestAlarm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dueDuringADay_data();
    void dueDuringADay();
    void normalise_data();
    void normalise();
    void confirmPanel_data();
    void confirmPanel();
    void cancelPanel();
    void alarmSwitch();
    void ringingMakes21Announcements();
    void restartAndStop();
};

// Each row costs 86400 checks. The expected list is either the ten seconds 00 to 09 of one minute
// or empty.
void TestAlarm::dueDuringADay_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("due");
    QTest::newRow("07:30 morning only") << true << u"07:30"_s << firstTenSeconds(u"07:30"_s);
    // Half past seven comes twice on a 12-hour clock. This row and the one before it fail if the
    // check ignores Hour24, because the other half of the day would then ring too.
    QTest::newRow("19:30 evening") << true << u"19:30"_s << firstTenSeconds(u"19:30"_s);
    QTest::newRow("midnight") << true << u"00:00"_s << firstTenSeconds(u"00:00"_s);
    QTest::newRow("noon") << true << u"12:00"_s << firstTenSeconds(u"12:00"_s);
    QTest::newRow("23:59") << true << u"23:59"_s << firstTenSeconds(u"23:59"_s);
    QTest::newRow("seconds in the box") << true << u"07:30:45"_s << firstTenSeconds(u"07:30"_s);
    // alarmDue accepts the leading blank, although normaliseAlarmTime leaves the same text " 7:30"
    // unchanged.
    QTest::newRow("blank before one-digit hour") << true << u" 7:30"_s << firstTenSeconds(u"07:30"_s);
    QTest::newRow("switched off") << false << u"07:30"_s << QStringList();
    QTest::newRow("design text") << true << u"Text1"_s << QStringList();
    QTest::newRow("one-digit hour") << true << u"7:30"_s << firstTenSeconds(u"07:30"_s);
    QTest::newRow("one-digit hour and minute") << true << u"7:5"_s << firstTenSeconds(u"07:05"_s);
    QTest::newRow("one-digit hour with seconds") << true << u"7:30:45"_s << firstTenSeconds(u"07:30"_s);
    QTest::newRow("one-digit hour switched off") << false << u"7:30"_s << QStringList();
    QTest::newRow("one-digit hour past 23") << true << u"7:60"_s << QStringList();
    QTest::newRow("empty") << true << QString() << QStringList();
    QTest::newRow("hour alone") << true << u"7"_s << QStringList();
    // A one-digit minute after a two-digit hour never matches, while "7:5" above is due at 07:05.
    QTest::newRow("minute cut short") << true << u"07:3"_s << QStringList();
    QTest::newRow("no colon") << true << u"0730"_s << QStringList();
    QTest::newRow("hour 24") << true << u"24:00"_s << QStringList();
    QTest::newRow("negative hour") << true << u"-1:30"_s << QStringList();
    QTest::newRow("letters") << true << u"ab:cd"_s << QStringList();
    QTest::newRow("12-hour text") << true << u"AM 07:30"_s << QStringList();
    // These characters count as digits in Unicode, so a test with QChar::isDigit would let them
    // through; plain 0 to 9 are required.
    QTest::newRow("full-width digits") << true << u"\uFF10\uFF17:30"_s << QStringList();
}

void TestAlarm::dueDuringADay()
{
    QFETCH(bool, on);
    QFETCH(QString, box);
    QFETCH(QStringList, due);
    // Comparing the whole list catches a missing second as well as an extra one elsewhere in the
    // day.
    QCOMPARE(dueSeconds(on, box), due);
}

// The accepted form is hour and minute, with optional seconds, of one or two digits each and
// within range. The result is padded to "hh:mm"; for example "7:5" gives "07:05".
void TestAlarm::normalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("one-digit hour") << u"7:30"_s << u"07:30"_s;
    QTest::newRow("already hh:mm") << u"07:30"_s << u"07:30"_s;
    QTest::newRow("seconds dropped") << u"19:05:40"_s << u"19:05"_s;
    QTest::newRow("one-digit minute") << u"7:5"_s << u"07:05"_s;
    QTest::newRow("zeros") << u"0:0"_s << u"00:00"_s;
    QTest::newRow("last minute") << u"23:59:59"_s << u"23:59"_s;
    QTest::newRow("one-digit second") << u"8:15:3"_s << u"08:15"_s;
    // Not a 24-hour time of that form: unchanged.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("design text") << u"Text1"_s << u"Text1"_s;
    QTest::newRow("with PM") << u"7:30 PM"_s << u"7:30 PM"_s;
    QTest::newRow("plain number") << u"730"_s << u"730"_s;
    QTest::newRow("hour 25") << u"25:00"_s << u"25:00"_s;
    QTest::newRow("hour 24") << u"24:0"_s << u"24:0"_s;
    QTest::newRow("minute 60") << u"7:60"_s << u"7:60"_s;
    // Seconds are dropped from the result but still have to be in range: "8:15:3" becomes "08:15",
    // while 60 seconds leaves the text as it was.
    QTest::newRow("second 60") << u"7:30:60"_s << u"7:30:60"_s;
    // The number of digits matters as well as the value, so "007" is refused though it equals 7.
    QTest::newRow("three-digit hour") << u"007:30"_s << u"007:30"_s;
    QTest::newRow("three-digit minute") << u"7:300"_s << u"7:300"_s;
    QTest::newRow("leading blank") << u" 7:30"_s << u" 7:30"_s;
    QTest::newRow("trailing colon") << u"7:30:"_s << u"7:30:"_s;
    QTest::newRow("no hour") << u":30"_s << u":30"_s;
    QTest::newRow("double colon") << u"7::30"_s << u"7::30"_s;
    QTest::newRow("four parts") << u"1:2:3:4"_s << u"1:2:3:4"_s;
    QTest::newRow("negative") << u"-1:30"_s << u"-1:30"_s;
    QTest::newRow("full-width digits") << u"\uFF17:30"_s << u"\uFF17:30"_s;
}

void TestAlarm::normalise()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(normaliseAlarmTime(text), normalised);
    // The settings writer normalises AlarmTime once more; that must change nothing.
    QCOMPARE(normaliseAlarmTime(normalised), normalised);
}

void TestAlarm::confirmPanel_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("alarmTime");
    QTest::addColumn<QString>("label");
    QTest::newRow("on") << u"7:30"_s << true << u"07:30"_s << u"alarm 07:30"_s;
    // Confirming with the box unticked still normalises and returns the time; just the caption
    // changes to "alarm OFF".
    QTest::newRow("off still takes the time") << u"7:30"_s << false << u"07:30"_s << u"alarm OFF"_s;
    // Text that is no time is passed on as it stands, into the caption too, rather than being
    // rejected.
    QTest::newRow("design text") << u"Text1"_s << true << u"Text1"_s << u"alarm Text1"_s;
}

void TestAlarm::confirmPanel()
{
    QFETCH(QString, box);
    QFETCH(bool, ticked);
    QFETCH(QString, alarmTime);
    QFETCH(QString, label);
    const AlarmConfirm c = confirmAlarmPanel(box, ticked);
    QCOMPARE(c.alarmTime, alarmTime);
    QCOMPARE(c.alarmOnChecked, ticked);
    QCOMPARE(c.labelCaption, label);
}

// Cancelling returns the given time and on state for the box and the tick, and an empty time stays
// empty.
void TestAlarm::cancelPanel()
{
    const AlarmCancel on = cancelAlarmPanel(u"07:30"_s, true);
    QCOMPARE(on.alarmBoxText, u"07:30"_s);
    QVERIFY(on.chkAlarmOnTicked);
    const AlarmCancel off = cancelAlarmPanel(QString(), false);
    QCOMPARE(off.alarmBoxText, QString());
    QVERIFY(!off.chkAlarmOnTicked);
}

void TestAlarm::alarmSwitch()
{
    // Turning on takes the time from the text box, not from AlarmTime.
    const AlarmSwitch on = toggledAlarmSwitch(false, u"6:45:10"_s);
    QVERIFY(on.alarmOnChecked);
    QVERIFY(on.chkAlarmOnTicked);
    // The time is optional: turning on supplies one, turning off supplies none, which is different
    // from supplying an empty text.
    QCOMPARE(on.alarmTime, std::optional<QString>(u"06:45"_s));
    QCOMPARE(on.labelCaption, u"alarm 06:45"_s);

    // The state from the first toggle goes in here, so the pair makes a full round from off to on
    // and back.
    const AlarmSwitch off = toggledAlarmSwitch(on.alarmOnChecked, u"6:45:10"_s);
    QVERIFY(!off.alarmOnChecked);
    QVERIFY(!off.chkAlarmOnTicked);
    QVERIFY(!off.alarmTime.has_value());
    QCOMPARE(off.labelCaption, u"alarm OFF"_s);

    // The settings reader switches on while the box still holds its design text.
    const AlarmSwitch early = toggledAlarmSwitch(false, u"Text1"_s);
    QCOMPARE(early.alarmTime, std::optional<QString>(u"Text1"_s));
    QCOMPARE(early.labelCaption, u"alarm Text1"_s);
}

void TestAlarm::ringingMakes21Announcements()
{
    qint16 count = 7; // a left-over count must not shorten the ringing
    startRinging(count);
    QCOMPARE(count, qint16(0));
    int announcements = 0;
    bool ended = false;
    // The limit of 100 ends the loop if countRingingStep never reports the end; the comparison
    // with 21 then fails instead of the test hanging.
    while (!ended && announcements < 100) {
        ++announcements; // the Timer event announces first, then counts
        ended = countRingingStep(count);
    }
    QCOMPARE(announcements, 21);
    // The finished count stays at 21 until endRinging puts it back to 0.
    QCOMPARE(count, qint16(21));
    endRinging(count);
    QCOMPARE(count, qint16(0));
}

void TestAlarm::restartAndStop()
{
    qint16 count = 0;
    startRinging(count);
    for (int i = 0; i < 15; ++i)
        QVERIFY(!countRingingStep(count));
    // The alarm check starts the ringing again during seconds 00-09: the count begins anew.
    startRinging(count);
    // Together with the 15 steps before the restart this makes 35. Without the reset the end would
    // come at the sixth step here, since 15 + 6 = 21.
    for (int i = 0; i < 20; ++i)
        QVERIFY(!countRingingStep(count));
    QVERIFY(countRingingStep(count));

    // Stop pressed midway: the count is back at 0 and a later ringing is a full one again.
    startRinging(count);
    countRingingStep(count);
    endRinging(count);
    QCOMPARE(count, qint16(0));

    // A count that ran past the end stays ended and never wraps.
    count = std::numeric_limits<qint16>::max();
    // The counter is at 32767, the top of qint16. A plain increment stored back would give -32768,
    // and the ringing would look as if it had far to go.
    QVERIFY(countRingingStep(count));
    QVERIFY(count > RingingLastCount);
}

// No application object is created, which suffices for plain function calls; a test that needs an
// event loop would need another main macro.
QTEST_APPLESS_MAIN(TestAlarm)
#include "tst_alarm.moc"
