// The announcement schedule and the alarm through the real main window: menus, combos and labels set the
// schedule, and ticks of the mock clock decide when the clock speaks or rings. One file, past 600 lines: the
// interval, the hour window and the alarm share the tick that decides them, and the cases that mix them (an
// alarm inside the hour window, ringing over an interval announcement) read best beside the plain ones.

#include "ClickLabel.h"
#include "NirpFixture.h"
#include "SecondTimer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Sets the announcement hours, the interval and the alarm with the widgets a user would touch, and
// checks how the window answers. Each test owns a NirpFixture, which holds the window, a mock
// clock and a mock device that records the sound files played. Settings are made first, then ticks
// are sent at chosen times, and the record, the labels, the menu marks and the window state are
// compared. checkedInterval returns null for no mark as well as for several, so a match with an
// action proves that it alone is marked.
QAction *checkedInterval(frmNirp &w)
{
    QAction *found = nullptr;
    for (QAction *a : w.mnuTimeAnounce->actions()) {
        if (a->isChecked()) {
            if (found)
                return nullptr; // more than one mark
            found = a;
        }
    }
    return found;
}

// Types text into an editable combo's field key by key, after emptying it.
void typeInto(QComboBox *box, const QString &text)
{
    // Key clicks go in at the cursor, so text left in the field could join them: a 9 typed after
    // the old 6 would give 69. Clearing is a text change too, so the window sees the empty field
    // and then each longer text.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

class TestScheduleWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void announcementsThroughTicks_data();
    void announcementsThroughTicks();
    void intervalOncePerMinute_data();
    void intervalOncePerMinute();
    void soundExpectedAhead_data();
    void soundExpectedAhead();
    void strokePlannedAhead_data();
    void strokePlannedAhead();
    void tickAnnouncementHidesTimeButton();
    void intervalMenu_data();
    void intervalMenu();
    void comboPickNothing();
    void comboDeleteCharacter();
    void comboTypedName();
    void windowToggle();
    void hourBoxes_data();
    void hourBoxes();
    void hourBoxTakesEffect();

    void alarmPanelOpens();
    void alarmConfirm();
    void alarmConfirmUnticked();
    void alarmCancelRestores();
    void alarmSwitchTwice();
    void alarmRingsThroughTicks();
    void ringingKeepsItsPeriod();
    void ringingStepsPlannedOnBoundaries_data();
    void ringingStepsPlannedOnBoundaries();
    void ringingRandomLanguageNotPlanned();
    void ringingPlanSurvivesTheTicks();
    void ringingPlanGoesWithTheRinging_data();
    void ringingPlanGoesWithTheRinging();
    void alarmRinging21Steps();
    void alarmStopEndsRinging();
    void alarmStopHoldsInItsMinute_data();
    void alarmStopHoldsInItsMinute();
    void alarmSwitchOffKeepsRinging();
    void alarmOffNeverRings();
    void changedScheduleDropsThePlan();
};

// Each row is one interval, one hour window and one tick, with the answer whether something is
// played. With the hours 6 to 18 the rows probe both edges, the second within the minute, and the
// minute within the hour.
void TestScheduleWindow::announcementsThroughTicks_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("announced");
    const QString s = u"6"_s;
    const QString e = u"18"_s;
    // An announcement is due during the first two seconds of its minute: 6:00:00 and 6:00:01
    // speak, 6:00:02 is silent.
    QTest::newRow("30min 6:00:00") << u"30min"_s << s << e << false << QTime(6, 0, 0) << true;
    QTest::newRow("30min 6:00:01") << u"30min"_s << s << e << false << QTime(6, 0, 1) << true;
    QTest::newRow("30min 6:00:02") << u"30min"_s << s << e << false << QTime(6, 0, 2) << false;
    QTest::newRow("30min 6:30") << u"30min"_s << s << e << false << QTime(6, 30, 0) << true;
    QTest::newRow("30min 6:15") << u"30min"_s << s << e << false << QTime(6, 15, 0) << false;
    QTest::newRow("30min 17:30") << u"30min"_s << s << e << false << QTime(17, 30, 0) << true;
    // The end hour counts only at its full hour. With the end at 18, 18:00 still speaks while
    // 18:30 is already outside.
    QTest::newRow("30min 18:00") << u"30min"_s << s << e << false << QTime(18, 0, 0) << true;
    QTest::newRow("30min 18:30") << u"30min"_s << s << e << false << QTime(18, 30, 0) << false;
    QTest::newRow("30min 5:30") << u"30min"_s << s << e << false << QTime(5, 30, 0) << false;
    // All Day drops the hour limits but not the interval: 18:30 and 5:30 now speak, and 5:31 stays
    // silent because 31 is no multiple of 30.
    QTest::newRow("All Day 18:30") << u"30min"_s << s << e << true << QTime(18, 30, 0) << true;
    QTest::newRow("All Day 5:30") << u"30min"_s << s << e << true << QTime(5, 30, 1) << true;
    QTest::newRow("All Day 5:31") << u"30min"_s << s << e << true << QTime(5, 31, 0) << false;
    QTest::newRow("Nothing all day") << u"Nothing"_s << s << e << true << QTime(12, 0, 0) << false;
    QTest::newRow("1min 9:07") << u"1min"_s << s << e << false << QTime(9, 7, 0) << true;
    QTest::newRow("15min 9:45") << u"15min"_s << s << e << false << QTime(9, 45, 1) << true;
    QTest::newRow("15min 9:50") << u"15min"_s << s << e << false << QTime(9, 50, 0) << false;
    // A start later than the end makes the window run over midnight. From 22 to 6 it takes in
    // 22:00, 0:00 and 6:00, and leaves out 7:00 and 21:00.
    QTest::newRow("over midnight 22:00") << u"1hour"_s << u"22"_s << u"6"_s << false << QTime(22, 0, 0) << true;
    QTest::newRow("over midnight 0:00") << u"1hour"_s << u"22"_s << u"6"_s << false << QTime(0, 0, 0) << true;
    QTest::newRow("over midnight 6:00") << u"1hour"_s << u"22"_s << u"6"_s << false << QTime(6, 0, 0) << true;
    QTest::newRow("over midnight 7:00") << u"1hour"_s << u"22"_s << u"6"_s << false << QTime(7, 0, 0) << false;
    QTest::newRow("over midnight 21:00") << u"1hour"_s << u"22"_s << u"6"_s << false << QTime(21, 0, 0) << false;
    QTest::newRow("1hour 9:30") << u"1hour"_s << s << e << true << QTime(9, 30, 0) << false;
    // With start and end equal, the window shrinks to that one full hour. 9:05 fits the 5 minute
    // interval but lies past 9:00, so it is silent.
    QTest::newRow("S = E once a day") << u"5min"_s << u"9"_s << u"9"_s << false << QTime(9, 0, 0) << true;
    QTest::newRow("S = E only at E:00") << u"5min"_s << u"9"_s << u"9"_s << false << QTime(9, 5, 0) << false;
}

// Sets interval, hours and, if the row asks for it, All Day, then sends a single tick. The click
// on the schedule label is a toggle, so it gives All Day only because a new window starts with the
// hours switched on.
void TestScheduleWindow::announcementsThroughTicks()
{
    QFETCH(QString, interval);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, allDay);
    QFETCH(QTime, time);
    QFETCH(bool, announced);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.intervalItemNamed(interval)->trigger();
    typeInto(w.Combo1[0], start);
    typeInto(w.Combo1[1], end);
    if (allDay)
        w.lblTimeSchedule->click();
    f.freshTickAt(time);
    // Only whether anything was played is compared, since the files differ from row to row. The
    // folder check below needs a first entry and so runs only when one is expected.
    QCOMPARE(!f.device.played.isEmpty(), announced);
    if (announced)
        QCOMPARE(f.device.played.first().left(8), u"English\\"_s);
}

void TestScheduleWindow::intervalOncePerMinute_data()
{
    // The ticks that run ("30min"), and the time texts of the announcements they make. An announcement that
    // ends within its second lets the tick of second 01 run; a longer one does not.
    QTest::addColumn<QList<QTime>>("ticks");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("short announcement at 00, 01 follows")
        << QList<QTime>{QTime(5, 59, 59), QTime(6, 0, 0), QTime(6, 0, 0, 500), QTime(6, 0, 1), QTime(6, 0, 2)}
        << QStringList{u"AM 06:00:00"_s};
    QTest::newRow("long announcement at 00, 02 follows")
        << QList<QTime>{QTime(6, 0, 0), QTime(6, 0, 2)} << QStringList{u"AM 06:00:00"_s};
    QTest::newRow("00 missed, 01 announces")
        << QList<QTime>{QTime(5, 59, 59), QTime(6, 0, 1), QTime(6, 0, 2)} << QStringList{u"AM 06:00:01"_s};
    QTest::newRow("the next interval again")
        << QList<QTime>{QTime(6, 0, 0), QTime(6, 0, 1), QTime(6, 30, 0), QTime(6, 30, 1)}
        << QStringList{u"AM 06:00:00"_s, u"AM 06:30:00"_s};
    QTest::newRow("clock set back by hand") << QList<QTime>{QTime(6, 0, 0),   QTime(6, 0, 1), QTime(6, 0, 40),
                                                            QTime(5, 59, 30), QTime(6, 0, 0), QTime(6, 0, 1)}
                                            << QStringList{u"AM 06:00:00"_s, u"AM 06:00:00"_s};
}

void TestScheduleWindow::intervalOncePerMinute()
{
    QFETCH(QList<QTime>, ticks);
    QFETCH(QStringList, announced);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.mnu30Min->trigger();
    QStringList made;
    f.device.onPlay = [&](const QString &path) {
        if (path == u"English\\06h.wav"_s)
            made << w.state().TimeText;
    };
    w.state().LastSecond = -1;
    for (const QTime &t : ticks)
        f.tickAt(t);
    QCOMPARE(made, announced);
}

// The look ahead reaches exactly three seconds. At 5:59:57 it meets 6:00:00, at 5:59:58 it meets
// the repeat at 6:00:01, and at 5:59:56 it meets 5:59:59, where nothing is due.
void TestScheduleWindow::soundExpectedAhead_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("alarm"); // empty: the alarm is off
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("expected");
    QTest::newRow("3 s before 6:00") << u"30min"_s << QString() << QTime(5, 59, 57) << true;
    QTest::newRow("3 s before 6:00:01") << u"30min"_s << QString() << QTime(5, 59, 58) << true;
    QTest::newRow("4 s before") << u"30min"_s << QString() << QTime(5, 59, 56) << false;
    // Three seconds on is 6:00:03, past both announcements, so nothing more is expected although
    // this very tick speaks.
    QTest::newRow("at the announcement") << u"30min"_s << QString() << QTime(6, 0, 0) << false;
    QTest::newRow("before 6:15, none due") << u"30min"_s << QString() << QTime(6, 14, 57) << false;
    // Three seconds on is 18:30:00, which fits the interval but lies after the end hour 18.
    QTest::newRow("outside the hours") << u"30min"_s << QString() << QTime(18, 29, 57) << false;
    QTest::newRow("no interval") << u"Nothing"_s << QString() << QTime(5, 59, 57) << false;
    QTest::newRow("before the alarm") << u"Nothing"_s << u"07:30"_s << QTime(7, 29, 57) << true;
    QTest::newRow("before the alarm, PM") << u"Nothing"_s << u"19:30"_s << QTime(19, 29, 57) << true;
    // The alarm is looked up on the 24-hour clock, so 7:29:57 is not just before an alarm at
    // 19:30.
    QTest::newRow("12 h before the alarm") << u"Nothing"_s << u"19:30"_s << QTime(7, 29, 57) << false;
}

void TestScheduleWindow::soundExpectedAhead()
{
    QFETCH(QString, interval);
    QFETCH(QString, alarm);
    QFETCH(QTime, time);
    QFETCH(bool, expected);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.intervalItemNamed(interval)->trigger();
    // The text must be in the box before the switch is triggered, because switching on reads the
    // time from the box.
    if (!alarm.isEmpty()) {
        w.txtAlarmTime->setText(alarm);
        w.mnuAlarmOn->trigger();
    }
    // Taken after the set-up, so that the difference below counts only what this one tick adds. A
    // tick may report an expected sound once at most.
    const int before = f.device.expected;
    f.freshTickAt(time);
    QCOMPARE(f.device.expected - before, expected ? 1 : 0);
    // The look ahead leaves the tick's own state and work as they were.
    QCOMPARE(w.state().Hour24, qint16(time.hour()));
    // With AP in the format, Qt writes the hour on the 12-hour clock, as the label shows it.
    // 18:29:57 gives "06:29:57 PM", and the first eight characters leave out the blank and the PM.
    QCOMPARE(w.lblTime->text(), time.toString(u"hh:mm:ss AP"_s).left(8));
}

void TestScheduleWindow::strokePlannedAhead_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("random"); // the language is "Random"
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("planned");
    QTest::newRow("a second before 6:00") << u"30min"_s << false << false << QTime(5, 59, 59) << true;
    QTest::newRow("1min, before 9:08") << u"1min"_s << false << false << QTime(9, 7, 59) << true;
    QTest::newRow("a second before midnight") << u"1hour"_s << false << true << QTime(23, 59, 59) << true;
    QTest::newRow("two seconds before") << u"30min"_s << false << false << QTime(5, 59, 58) << false;
    QTest::newRow("before 6:15, none due") << u"30min"_s << false << false << QTime(6, 14, 59) << false;
    QTest::newRow("no interval") << u"Nothing"_s << false << false << QTime(5, 59, 59) << false;
    QTest::newRow("a random language") << u"30min"_s << true << false << QTime(5, 59, 59) << false;
}

void TestScheduleWindow::strokePlannedAhead()
{
    // The tick before a boundary that will announce hands the device that boundary's moment and the very
    // clips the boundary's tick then announces; every other tick hands it nothing, which drops a plan.
    QFETCH(QString, interval);
    QFETCH(bool, random);
    QFETCH(bool, allDay);
    QFETCH(QTime, time);
    QFETCH(bool, planned);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.intervalItemNamed(interval)->trigger();
    if (allDay)
        w.lblTimeSchedule->click();
    if (random)
        w.state().LangFolder = u"Random"_s;
    f.freshTickAt(time);
    QVERIFY(!f.device.plans.isEmpty());
    const auto [at, clips] = f.device.plans.last();
    QCOMPARE(!clips.isEmpty(), planned);
    QVERIFY(f.device.played.isEmpty());
    if (!planned)
        return;
    const QTime boundary = time.addSecs(1);
    QCOMPARE(at, QDateTime(f.clock.currentDate().addDays(boundary < time ? 1 : 0), boundary));
    f.tickAt(boundary);
    QCOMPARE(f.device.prefetched.last(), clips);
    QCOMPARE(f.device.played, clips);
    QVERIFY(f.device.plans.last().second.isEmpty());
}

// The button's state has to be read while the sound plays, since it is visible again once the tick
// returns. The callback therefore notes it for each file, and the three files for 7:05 give three
// entries.
void TestScheduleWindow::tickAnnouncementHidesTimeButton()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.mnu1Min->trigger();
    QList<bool> hidden;
    f.device.onPlay = [&](const QString &) { hidden << w.cmdNowTime->isHidden(); };
    f.tickAt(QTime(7, 5, 1));
    QCOMPARE(hidden, (QList<bool>{true, true, true}));
    QVERIFY(!w.cmdNowTime->isHidden());
    QCOMPARE(w.lblTime->text(), u"07:05:01"_s);
}

// Pairs each menu item's object name with its caption and the minutes kept in IntervalMin. Two
// rows don't follow from the names: mnu0Min stands for a full hour and gives 60, and Nothing is
// kept as -1.
void TestScheduleWindow::intervalMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minutes");
    QTest::newRow("Nothing") << u"mnuNothing"_s << u"Nothing"_s << -1;
    QTest::newRow("1hour") << u"mnu0Min"_s << u"1hour"_s << 60;
    QTest::newRow("1min") << u"mnu1Min"_s << u"1min"_s << 1;
    QTest::newRow("2min") << u"mnu2Min"_s << u"2min"_s << 2;
    QTest::newRow("5min") << u"mnu5Min"_s << u"5min"_s << 5;
    QTest::newRow("10min") << u"mnu10Min"_s << u"10min"_s << 10;
    QTest::newRow("15min") << u"mnu15Min"_s << u"15min"_s << 15;
    QTest::newRow("30min") << u"mnu30Min"_s << u"30min"_s << 30;
}

// One choice has to reach four places at once: the menu mark, IntervalMin, the label and the
// combo's text. A change to how intervals are set must keep all four in step.
void TestScheduleWindow::intervalMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(int, minutes);
    NirpFixture f;
    frmNirp &w = f.start();
    // Start from another choice so that every field has to change.
    (item == u"mnu2Min"_s ? w.mnu5Min : w.mnu2Min)->trigger();
    QAction *a = w.mnuTimeAnounce->findChild<QAction *>(item);
    // findChild gives null if no action has that object name, and the lines below use the pointer,
    // so the test has to end here in that case.
    QVERIFY(a);
    QCOMPARE(a->text(), name);
    a->trigger();
    QCOMPARE(checkedInterval(w), a);
    QCOMPARE(int(w.state().IntervalMin), minutes);
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  "_s + name);
    QCOMPARE(w.cmbTimeInt->currentText(), name);
    // Choosing it again changes nothing.
    a->trigger();
    // Triggering a checkable action can take its mark away again. The mark must stay here,
    // otherwise the menu would show no interval while one is in force.
    QCOMPARE(checkedInterval(w), a);
    QCOMPARE(int(w.state().IntervalMin), minutes);
}

void TestScheduleWindow::comboPickNothing()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnu30Min->trigger();
    const int line = w.cmbTimeInt->findText(u"Nothing"_s);
    QCOMPARE(line, 0);
    w.cmbTimeInt->setCurrentIndex(line);
    // Setting the index from code doesn't raise activated, which Qt keeps for a choice made by the
    // user. Both steps together imitate a pick from the list.
    Q_EMIT w.cmbTimeInt->activated(line);
    QCOMPARE(w.state().IntervalMin, qint16(-1));
    QCOMPARE(checkedInterval(w), w.mnuNothing);
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  Nothing"_s);
    QCOMPARE(w.cmbTimeInt->currentText(), u"Nothing"_s);
    QCOMPARE(w.cmbTimeInt->count(), 8); // no line was added
}

// Removing one character leaves "30mi", which is no interval name. The window then falls back to
// Nothing in the combo, the menu and the state instead of keeping half a name.
void TestScheduleWindow::comboDeleteCharacter()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnu30Min->trigger();
    QLineEdit *field = w.cmbTimeInt->lineEdit();
    // Puts the cursor behind the last character without selecting anything, so that Backspace
    // takes away the "n" and not the whole text.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(w.cmbTimeInt->currentText(), u"Nothing"_s);
    QCOMPARE(w.state().IntervalMin, qint16(-1));
    QCOMPARE(checkedInterval(w), w.mnuNothing);
    QCOMPARE(w.cmbTimeInt->count(), 8);
}

void TestScheduleWindow::comboTypedName()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // Code setting a name raises the change once, as typing does.
    w.cmbTimeInt->setEditText(u"15min"_s);
    QCOMPARE(w.state().IntervalMin, qint16(15));
    QCOMPARE(checkedInterval(w), w.mnu15Min);
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  15min"_s);
    // Names are case-sensitive.
    w.cmbTimeInt->setEditText(u"1Hour"_s);
    // The list has "1hour", so "1Hour" counts as an unknown name and ends as Nothing with -1.
    QCOMPARE(w.state().IntervalMin, qint16(-1));
    QCOMPARE(w.cmbTimeInt->currentText(), u"Nothing"_s);
}

// Switching to All Day only hides the hour boxes. Their texts and the hours in the state stay, so
// switching back brings the old window of 8 to 20 into view again.
void TestScheduleWindow::windowToggle()
{
    NirpFixture f;
    frmNirp &w = f.start();
    typeInto(w.Combo1[0], u"8"_s);
    typeInto(w.Combo1[1], u"20"_s);
    // The leading blanks belong to the captions, two here and one in " All Day", and the
    // comparisons are exact.
    QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    w.lblTimeSchedule->click();
    QCOMPARE(w.lblTimeSchedule->text(), u" All Day"_s);
    QVERIFY(w.Combo1[0]->isHidden());
    QVERIFY(w.Combo1[1]->isHidden());
    QCOMPARE(w.Combo1[0]->currentText(), u"8"_s);
    QCOMPARE(w.state().SchedStart, qint16(8));
    QCOMPARE(w.state().SchedEnd, qint16(20));
    w.lblTimeSchedule->click();
    QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    QVERIFY(!w.Combo1[0]->isHidden());
    QVERIFY(!w.Combo1[1]->isHidden());
    QCOMPARE(w.Combo1[1]->currentText(), u"20"_s);
    QCOMPARE(w.state().SchedEnd, qint16(20));
    // From any third caption the toggle switches the window on.
    w.lblTimeSchedule->setText(QString());
    w.lblTimeSchedule->click();
    QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    QVERIFY(!w.Combo1[0]->isHidden());
}

// The text is read as a number and limited to 0 to 23. A value outside is replaced in the box as
// well, while a value inside keeps the text as typed and only the hour in the state is rounded.
void TestScheduleWindow::hourBoxes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hour");
    QTest::newRow("-5 in start") << 0 << u"-5"_s << u"0"_s << 0;
    QTest::newRow("30 in end") << 1 << u"30"_s << u"23"_s << 23;
    // Halves go to the even neighbour, so 7.5 becomes 8 and 6.5 becomes 6.
    QTest::newRow("7.5 rounds to 8") << 0 << u"7.5"_s << u"7.5"_s << 8;
    QTest::newRow("6.5 rounds to 6") << 1 << u"6.5"_s << u"6.5"_s << 6;
    QTest::newRow("letters") << 0 << u"abc"_s << u"abc"_s << 0;
    // The limit is applied before rounding. 23.4 is above 23 and gets replaced, though it would
    // round to 23 anyway, while 22.6 is inside, stays in the box and counts as 23.
    QTest::newRow("23.4 limited") << 1 << u"23.4"_s << u"23"_s << 23;
    QTest::newRow("22.6 stays") << 1 << u"22.6"_s << u"22.6"_s << 23;
    QTest::newRow("-0.4 limited") << 0 << u"-0.4"_s << u"0"_s << 0;
    // Blanks in front are skipped and reading stops at the first character that is no part of the
    // number, which leaves 9. Text without a number, like abc, counts as 0.
    QTest::newRow("leading blanks") << 0 << u"  9h"_s << u"  9h"_s << 9;
}

void TestScheduleWindow::hourBoxes()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, hour);
    NirpFixture f;
    frmNirp &w = f.start();
    // Every limited row leaves the range only with its last key: "3" is fine and "30" is not. No
    // further key then lands in the corrected text.
    typeInto(w.Combo1[size_t(box)], typed);
    QCOMPARE(w.Combo1[size_t(box)]->currentText(), text);
    QCOMPARE(int(box == 0 ? w.state().SchedStart : w.state().SchedEnd), hour);
    // The other box keeps its design value.
    QCOMPARE(int(box == 0 ? w.state().SchedEnd : w.state().SchedStart), box == 0 ? 18 : 6);
    // Neither typing nor the correction may add lines to the list.
    QCOMPARE(w.Combo1[size_t(box)]->count(), 24);
}

// Shows that the rounded hour is the one the ticks use: 7.5 means 8, so 7:30 is silent and 8:00
// speaks.
void TestScheduleWindow::hourBoxTakesEffect()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnu30Min->trigger();
    typeInto(w.Combo1[0], u"7.5"_s); // start 8
    f.freshTickAt(QTime(7, 30, 0));
    QVERIFY(f.takePlayed().isEmpty());
    f.freshTickAt(QTime(8, 0, 0));
    QVERIFY(!f.takePlayed().isEmpty());
    // Picking a line of the list works like typing.
    const int line = w.Combo1[1]->findText(u"8"_s);
    w.Combo1[1]->setCurrentIndex(line);
    Q_EMIT w.Combo1[1]->activated(line);
    QCOMPARE(w.state().SchedEnd, qint16(8));
    // Start and end are now both 8, so only 8:00 is left and 8:30 is silent.
    f.freshTickAt(QTime(8, 30, 0));
    QVERIFY(f.takePlayed().isEmpty());
}

void TestScheduleWindow::alarmPanelOpens()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // Started by hand, so that the check after opening the panel proves the timer was stopped and
    // not merely idle.
    w.Timer2->start();
    w.mnuAlarmTime->trigger();
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(!w.fraAlarmSet->isHidden());
    w.cmdAlarmCancel->click();
    QVERIFY(w.Timer2->isActive());
    QVERIFY(w.fraAlarmSet->isHidden());
    w.lblAlarmTime->click(); // the label opens it too
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(!w.fraAlarmSet->isHidden());
}

// Confirming brings the time into the form hh:mm for AlarmTime and the label, so 7:30 becomes
// 07:30, while the text box keeps what was typed.
void TestScheduleWindow::alarmConfirm()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"7:30"_s);
    w.chkAlarmOn->setChecked(true);
    w.cmdAlrmOK->click();
    QCOMPARE(w.state().AlarmTime, u"07:30"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm 07:30"_s);
    QVERIFY(w.mnuAlarmOn->isChecked());
    QCOMPARE(w.txtAlarmTime->text(), u"7:30"_s); // kept as typed
    QVERIFY(w.fraAlarmSet->isHidden());
    QVERIFY(w.Timer2->isActive());
    w.Timer2->stop();
}

// The alarm is first confirmed as on, so that the second confirmation really has something to
// switch off. The new time is stored all the same, cut to hours and minutes: 19:05:40 becomes
// 19:05.
void TestScheduleWindow::alarmConfirmUnticked()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"07:30"_s);
    w.chkAlarmOn->setChecked(true);
    w.cmdAlrmOK->click();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"19:05:40"_s);
    w.chkAlarmOn->setChecked(false);
    w.cmdAlrmOK->click();
    QCOMPARE(w.state().AlarmTime, u"19:05"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm OFF"_s);
    QVERIFY(!w.mnuAlarmOn->isChecked());
    w.Timer2->stop();
}

// Confirms one set of values, then edits both controls and cancels. Cancel has to put back the
// text and the tick box as well as leave the alarm itself alone, or the next confirmation would
// bring in the dropped edits.
void TestScheduleWindow::alarmCancelRestores()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"07:30"_s);
    w.chkAlarmOn->setChecked(true);
    w.cmdAlrmOK->click();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"9:15"_s);
    w.chkAlarmOn->setChecked(false);
    w.cmdAlarmCancel->click();
    QCOMPARE(w.txtAlarmTime->text(), u"07:30"_s);
    QVERIFY(w.chkAlarmOn->isChecked());
    QCOMPARE(w.state().AlarmTime, u"07:30"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm 07:30"_s);
    QVERIFY(w.mnuAlarmOn->isChecked());
    QVERIFY(w.fraAlarmSet->isHidden());
    QVERIFY(w.Timer2->isActive());
    w.Timer2->stop();
}

// AlarmTime is planted with 06:00 and the box with 7:30, so that the result tells which of the two
// the switch reads.
void TestScheduleWindow::alarmSwitchTwice()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.state().AlarmTime = u"06:00"_s;
    w.txtAlarmTime->setText(u"7:30"_s);
    w.mnuAlarmOn->trigger();
    // On: the time comes from the text box, not from AlarmTime.
    QVERIFY(w.mnuAlarmOn->isChecked());
    QCOMPARE(w.state().AlarmTime, u"07:30"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm 07:30"_s);
    QVERIFY(w.chkAlarmOn->isChecked());
    QCOMPARE(w.txtAlarmTime->text(), u"7:30"_s);
    w.mnuAlarmOn->trigger();
    QVERIFY(!w.mnuAlarmOn->isChecked());
    QCOMPARE(w.lblAlarmTime->text(), u"alarm OFF"_s);
    QVERIFY(!w.chkAlarmOn->isChecked());
    // Switching off keeps the time and changes only the marks and the label.
    QCOMPARE(w.state().AlarmTime, u"07:30"_s);
}

void TestScheduleWindow::alarmRingsThroughTicks()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.show(); // so that what covers what can be looked up
    w.txtAlarmTime->setText(u"07:30"_s);
    w.mnuAlarmOn->trigger();
    f.tickAt(QTime(7, 29, 59));
    QVERIFY(!w.tmrAlarmInt->isActive());
    f.freshTickAt(QTime(7, 30, 0));
    QVERIFY(w.tmrAlarmInt->isActive());
    QVERIFY(!w.cmdAlarmStop->isHidden());
    QCOMPARE(w.cmdAlarmStop->geometry(), QRect(0, 0, w.width(), w.height()));
    QVERIFY(f.device.played.isEmpty()); // the first announcement comes with the first timer event
    // "Stop" covers everything, the open alarm panel included.
    w.mnuAlarmTime->trigger();
    QCOMPARE(w.centralWidget()->childAt(w.centralWidget()->rect().center()), w.cmdAlarmStop);
    w.cmdAlarmCancel->click();
    w.Timer2->stop();

    // Every tick up to 07:30:09 starts it afresh; 07:30:10 does not.
    w.state().AlarmCount = 5;
    f.tickAt(QTime(7, 30, 9));
    QCOMPARE(w.state().AlarmCount, qint16(0));
    w.state().AlarmCount = 5;
    f.tickAt(QTime(7, 30, 10));
    QCOMPARE(w.state().AlarmCount, qint16(5));
    w.cmdAlarmStop->click();
    // The hour is compared on the 24-hour clock.
    f.freshTickAt(QTime(19, 30, 0));
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(w.cmdAlarmStop->isHidden());
    // A one-digit hour, as the panel takes it, rings at the time its label shows (the next day: a Stop holds
    // for the rest of its minute).
    f.clock.set(QDateTime(f.clock.now().date().addDays(1), QTime(7, 29, 0)));
    w.txtAlarmTime->setText(u"7:30"_s);
    f.freshTickAt(QTime(7, 30, 0));
    QVERIFY(w.tmrAlarmInt->isActive());
    w.cmdAlarmStop->click();
    f.freshTickAt(QTime(19, 30, 0));
    QVERIFY(!w.tmrAlarmInt->isActive());
}

void TestScheduleWindow::ringingKeepsItsPeriod()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    w.txtAlarmTime->setText(u"07:30"_s);
    w.mnuAlarmOn->trigger();
    // The ticks of 07:30:00 to 07:30:09 each start the ringing, here every 300 ms: faster than its period.
    int starts = 0;
    int startsBeforeFirstAnnouncement = -1;
    f.device.onPlay = [&](const QString &) {
        if (startsBeforeFirstAnnouncement < 0)
            startsBeforeFirstAnnouncement = starts;
    };
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this, [&] {
        w.state().AlarmCount = 7;
        f.freshTickAt(QTime(7, 30, starts));
        QVERIFY(w.tmrAlarmInt->isActive());
        // Started again while ringing: only the count starts afresh.
        QCOMPARE(w.state().AlarmCount, qint16(0));
        if (++starts == 10)
            ticks.stop();
    });
    ticks.start(300);
    QTRY_VERIFY(!ticks.isActive());
    QTRY_VERIFY(startsBeforeFirstAnnouncement >= 0);
    // The first announcement comes one period after the first start, between the starts at 900 and 1200 ms
    // (or sooner, when the starts were held up); starts that put it off would leave it after the last one.
    QVERIFY2(startsBeforeFirstAnnouncement >= 1 && startsBeforeFirstAnnouncement <= 4,
             QByteArray::number(startsBeforeFirstAnnouncement));
    w.cmdAlarmStop->click();
}

namespace {

// English current, the alarm at 07:30 switched on; the ringing started by the tick at `start`, each clip of its
// announcements taking `clipMs` of the mock clock.
frmNirp &ringingAt(NirpFixture &f, const QTime &start, int clipMs)
{
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.txtAlarmTime->setText(u"07:30"_s);
    w.mnuAlarmOn->trigger();
    f.device.onPlay = [&f, clipMs](const QString &) { f.clock.advance(clipMs); };
    f.freshTickAt(start);
    return w;
}

QDateTime on(const NirpFixture &f, const QTime &t)
{
    return QDateTime(f.clock.currentDate(), t);
}

// The last plan handed to the device; none yet: an invalid moment.
std::pair<QDateTime, QStringList> lastPlan(const NirpFixture &f)
{
    return f.device.plans.isEmpty() ? std::pair<QDateTime, QStringList>() : f.device.plans.last();
}

} // namespace

void TestScheduleWindow::ringingStepsPlannedOnBoundaries_data()
{
    QTest::addColumn<QTime>("start");     // the tick that starts the ringing
    QTest::addColumn<int>("clipMs");      // each of the announcement's three clips
    QTest::addColumn<QTime>("firstStep"); // the boundary of the first step; the next ones follow a second apart
    QTest::addColumn<bool>("atOnce");     // the announcement outlasts the period: the next step comes at once
    QTest::newRow("short announcements") << QTime(7, 30, 0, 5) << 200 << QTime(7, 30, 1) << false;
    QTest::newRow("started late in its second") << QTime(7, 30, 0, 900) << 200 << QTime(7, 30, 1) << false;
    QTest::newRow("restarted at 07:30:09") << QTime(7, 30, 9, 5) << 300 << QTime(7, 30, 10) << false;
    QTest::newRow("longer than the period") << QTime(7, 30, 0, 5) << 400 << QTime(7, 30, 1) << true;
}

void TestScheduleWindow::ringingStepsPlannedOnBoundaries()
{
    // The ringing's steps fall on the second boundaries, the first a period after the start: each is planned,
    // shortly before its boundary, with the clips its announcement then plays; after one that outlasts its
    // period, the next comes at once, unplanned.
    QFETCH(QTime, start);
    QFETCH(int, clipMs);
    QFETCH(QTime, firstStep);
    QFETCH(bool, atOnce);
    NirpFixture f;
    frmNirp &w = ringingAt(f, start, clipMs);
    QVERIFY(w.tmrAlarmInt->isActive());
    QVERIFY(f.device.played.isEmpty()); // nothing at once
    QCOMPARE(w.tmrAlarmInt->interval(), int(start.msecsTo(firstStep)) + SecondTimer::LateMs);
    QTRY_COMPARE(lastPlan(f).first, on(f, firstStep));
    const QStringList clips = f.device.plans.last().second;
    QCOMPARE(clips, in(u"English"_s, {u"07h.wav"_s, u"30.wav"_s, u"00m.wav"_s}));

    f.clock.set(firstStep.addMSecs(SecondTimer::LateMs));
    w.tmrAlarmInt_Timer();
    QCOMPARE(f.takePlayed(), clips);
    QCOMPARE(f.device.prefetched.last(), clips);
    const QTime ended = firstStep.addMSecs(SecondTimer::LateMs + 3 * clipMs);
    if (atOnce) {
        QCOMPARE(w.tmrAlarmInt->interval(), 0);
        QCOMPARE(f.device.plans.last().first, on(f, firstStep)); // nothing more planned
        // That step comes as soon as the announcement has ended; a short one then, and the next step is on the
        // boundary after it.
        f.device.onPlay = [&f](const QString &) { f.clock.advance(10); };
        w.tmrAlarmInt_Timer();
        QCOMPARE(f.takePlayed().size(), 3);
        const QTime next = QTime(ended.hour(), ended.minute(), ended.second()).addSecs(1);
        QCOMPARE(w.tmrAlarmInt->interval(), int(ended.addMSecs(30).msecsTo(next)) + SecondTimer::LateMs);
        QTRY_COMPARE(f.device.plans.last(), std::pair(on(f, next), clips));
        return;
    }
    const QTime next = firstStep.addSecs(1);
    QCOMPARE(w.tmrAlarmInt->interval(), int(ended.msecsTo(next)) + SecondTimer::LateMs);
    QTRY_COMPARE(f.device.plans.last(), std::pair(on(f, next), clips));
    QCOMPARE(w.state().AlarmCount, qint16(1));
    w.cmdAlarmStop->click();
}

void TestScheduleWindow::ringingRandomLanguageNotPlanned()
{
    // A random language is drawn by the announcement itself: nothing is planned for the step.
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.state().LangFolder = u"Random"_s;
    f.clock.set(QTime(7, 30, 0, 900));
    w.cmdAlarmTest_Click();
    NirpFixture::idle();
    QVERIFY(f.device.plans.isEmpty());
    f.clock.set(QTime(7, 30, 1, SecondTimer::LateMs));
    w.tmrAlarmInt_Timer();
    QCOMPARE(f.takePlayed(), in(u"English"_s, {u"07h.wav"_s, u"30.wav"_s, u"00m.wav"_s}));
    w.cmdAlarmStop->click();
}

void TestScheduleWindow::ringingPlanSurvivesTheTicks()
{
    // The ticks that come between the steps, before or after a step at the same boundary, and those that
    // start the ringing again in its first seconds, leave the step's plan as it is.
    NirpFixture f;
    frmNirp &w = ringingAt(f, QTime(7, 30, 0, 5), 100);
    QTRY_COMPARE(lastPlan(f).first, on(f, QTime(7, 30, 1)));
    const auto plan = f.device.plans.last();
    const int interval = w.tmrAlarmInt->interval();
    f.tickAt(QTime(7, 30, 1, 5)); // this tick comes first, and starts the ringing again
    QCOMPARE(w.state().AlarmCount, qint16(0));
    QCOMPARE(w.tmrAlarmInt->interval(), interval);
    QCOMPARE(f.device.plans.last(), plan);
    w.tmrAlarmInt_Timer();
    QCOMPARE(f.device.prefetched.last(), plan.second);
    QTRY_COMPARE(f.device.plans.last(), std::pair(on(f, QTime(7, 30, 2)), plan.second));
    // The step comes first at 07:30:02, its tick after it.
    f.clock.set(QTime(7, 30, 2, 5));
    w.tmrAlarmInt_Timer();
    const qsizetype plans = f.device.plans.size();
    f.tickAt(QTime(7, 30, 2, 400));
    QCOMPARE(f.device.plans.size(), plans);
    QCOMPARE(w.state().AlarmCount, qint16(0)); // started again by that tick
    QTRY_COMPARE(f.device.plans.last(), std::pair(on(f, QTime(7, 30, 3)), plan.second));
    w.cmdAlarmStop->click();
}

void TestScheduleWindow::ringingPlanGoesWithTheRinging_data()
{
    QTest::addColumn<int>("steps");        // the steps before the end
    QTest::addColumn<bool>("intervalDue"); // "1min", and the step's boundary is a minute's
    QTest::addColumn<bool>("kept");        // the plan stays: the tick announces there
    QTest::newRow("Stop pressed") << 2 << false << false;
    QTest::newRow("the 21st step") << 21 << false << false;
    QTest::newRow("Stop, the tick announcing there") << 2 << true << true;
}

void TestScheduleWindow::ringingPlanGoesWithTheRinging()
{
    // The ringing ends before its next step: the plan for that step goes, unless the tick announces there.
    QFETCH(int, steps);
    QFETCH(bool, intervalDue);
    QFETCH(bool, kept);
    NirpFixture f;
    frmNirp &w = ringingAt(f, QTime(7, 30, 0, 5), 10);
    if (intervalDue)
        w.mnu1Min->trigger();
    // The last step at 07:30:59, so that the plan after it is for the minute's boundary.
    for (int i = 1; i < steps; ++i) {
        f.clock.set(QTime(7, 30, 30 + i % 20, SecondTimer::LateMs));
        w.tmrAlarmInt_Timer();
    }
    f.clock.set(QTime(7, 30, 59, 800));
    w.tmrAlarmInt_Timer();
    NirpFixture::idle();
    const qsizetype plans = f.device.plans.size();
    if (steps < 21) {
        QCOMPARE(f.device.plans.last().first, on(f, QTime(7, 31, 0)));
        w.cmdAlarmStop->click();
    }
    QVERIFY(!w.tmrAlarmInt->isActive());
    QCOMPARE(w.tmrAlarmInt->interval(), frmNirp::RingingPeriodMs);
    NirpFixture::idle();
    if (steps == 21) {
        QCOMPARE(f.device.plans.size(), plans); // the last step plans nothing more
        QVERIFY(lastPlan(f).first != on(f, QTime(7, 31, 0)));
        return;
    }
    QCOMPARE(f.device.plans.size(), plans + 1);
    QCOMPARE(f.device.plans.last().first, on(f, QTime(7, 31, 0)));
    QCOMPARE(f.device.plans.last().second.isEmpty(), !kept);
}

// Calls the timer's handler directly instead of waiting for real time. Steps 1 to 20 raise the
// count and keep the timer running. Step 21 still speaks, then stops the timer, hides the stop
// button and sets the count back to 0.
void TestScheduleWindow::alarmRinging21Steps()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    w.cmdAlarmTest_Click();
    QCOMPARE(w.state().AlarmCount, qint16(0));
    QList<bool> hidden;
    f.device.onPlay = [&](const QString &) { hidden << w.cmdNowTime->isHidden(); };
    for (int i = 1; i <= 20; ++i) {
        w.tmrAlarmInt_Timer();
        QCOMPARE(w.state().AlarmCount, qint16(i));
        QVERIFY(w.tmrAlarmInt->isActive());
    }
    w.tmrAlarmInt_Timer();
    // Each step plays two files here, so 21 steps give 42, and the button was hidden for every one
    // of them.
    QCOMPARE(f.device.played.size(), 21 * 2);
    QCOMPARE(f.device.played.first(), u"Japanese\\07h.wav"_s);
    QCOMPARE(hidden, QList<bool>(42, true));
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(w.cmdAlarmStop->isHidden());
    QCOMPARE(w.state().AlarmCount, qint16(0));
    QVERIFY(!w.cmdNowTime->isHidden());
}

// Two steps are run first, so that the count is above 0 and its return to 0 can be seen.
void TestScheduleWindow::alarmStopEndsRinging()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.cmdAlarmTest_Click();
    w.tmrAlarmInt_Timer();
    w.tmrAlarmInt_Timer();
    f.takePlayed();
    w.cmdAlarmStop->click();
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(w.cmdAlarmStop->isHidden());
    QCOMPARE(w.state().AlarmCount, qint16(0));
}

void TestScheduleWindow::alarmStopHoldsInItsMinute_data()
{
    QTest::addColumn<QTime>("stopAt");
    QTest::addColumn<int>("daysLater");
    QTest::addColumn<QTime>("tickAt");
    QTest::addColumn<bool>("rings");
    QTest::newRow("stopped at once, next second") << QTime(7, 30, 0) << 0 << QTime(7, 30, 1) << false;
    QTest::newRow("stopped at once, last second of ten") << QTime(7, 30, 0) << 0 << QTime(7, 30, 9) << false;
    QTest::newRow("stopped at 07:30:05") << QTime(7, 30, 5) << 0 << QTime(7, 30, 6) << false;
    QTest::newRow("next day") << QTime(7, 30, 5) << 1 << QTime(7, 30, 0) << true;
    QTest::newRow("stopped the minute before") << QTime(7, 29, 59) << 0 << QTime(7, 30, 0) << true;
}

void TestScheduleWindow::alarmStopHoldsInItsMinute()
{
    QFETCH(QTime, stopAt);
    QFETCH(int, daysLater);
    QFETCH(QTime, tickAt);
    QFETCH(bool, rings);
    NirpFixture f;
    frmNirp &w = f.start();
    w.txtAlarmTime->setText(u"07:30"_s);
    w.mnuAlarmOn->trigger();
    f.freshTickAt(stopAt);
    w.cmdAlarmTest_Click();
    w.cmdAlarmStop->click();
    const QDate today = f.clock.now().date();
    f.clock.set(QDateTime(today.addDays(daysLater), tickAt));
    w.state().LastSecond = -1;
    w.Timer2_Timer();
    QCOMPARE(w.tmrAlarmInt->isActive(), rings);
    QCOMPARE(w.cmdAlarmStop->isHidden(), !rings);
}

// The alarm switch decides only whether a ringing may start. One already running goes on, with the
// stop button in place, and its next step takes the count from 1 to 2.
void TestScheduleWindow::alarmSwitchOffKeepsRinging()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.txtAlarmTime->setText(u"07:30"_s);
    w.mnuAlarmOn->trigger();
    f.freshTickAt(QTime(7, 30, 0));
    w.tmrAlarmInt_Timer();
    w.mnuAlarmOn->trigger();
    QVERIFY(!w.mnuAlarmOn->isChecked());
    QVERIFY(w.tmrAlarmInt->isActive());
    QVERIFY(!w.cmdAlarmStop->isHidden());
    w.tmrAlarmInt_Timer();
    QCOMPARE(w.state().AlarmCount, qint16(2));
}

void TestScheduleWindow::alarmOffNeverRings()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.txtAlarmTime->setText(u"07:30"_s);
    f.freshTickAt(QTime(7, 30, 0));
    QVERIFY(!w.tmrAlarmInt->isActive());
    // Switched off after being on, the box still holding the time.
    w.mnuAlarmOn->trigger();
    w.mnuAlarmOn->trigger();
    // Second 1 is still within the ten seconds in which a switched-on alarm would start, so the
    // silence comes from the switch.
    f.freshTickAt(QTime(7, 30, 1));
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(w.cmdAlarmStop->isHidden());
}

void TestScheduleWindow::changedScheduleDropsThePlan()
{
    // The schedule changes after the plan was made: nothing is announced at the boundary, and the plan is dropped.
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.intervalItemNamed(u"30min"_s)->trigger();
    f.freshTickAt(QTime(5, 59, 59));
    QVERIFY(!f.device.plans.last().second.isEmpty());
    const qsizetype plans = f.device.plans.size();
    w.intervalItemNamed(u"Nothing"_s)->trigger();
    // Looked at once more shortly before the boundary, and dropped there, before any of it sounds.
    QTRY_COMPARE(f.device.plans.size(), plans + 1);
    QVERIFY(f.device.plans.last().second.isEmpty());
    f.tickAt(QTime(6, 0, 0));
    QVERIFY(f.device.played.isEmpty());
    QVERIFY(f.device.plans.last().second.isEmpty());
}

// Supplies main with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScheduleWindow)
#include "tst_schedule_window.moc"
