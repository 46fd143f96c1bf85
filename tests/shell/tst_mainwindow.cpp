#include "ClickLabel.h"
#include "NirpFixture.h"
#include "Startup.h"
#include "Twips.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void designStateBeforeStartUp();
    void stateAfterStartUp();
    void menuTree();
    void tickChangesDisplayOncePerSecond();
    void tickAtSecondZeroKeepsDesignCaptions();
    void tickRunsJustAfterEachSecondBoundary_data();
    void tickRunsJustAfterEachSecondBoundary();
    void tickStartsAtTheNextBoundary();
    void tickFollowsTheRealTimer();
    void analogTickMovesHandsOnly();
    void dateCaptionAtMidnightAndNoon_data();
    void dateCaptionAtMidnightAndNoon();
    void birthdayNotice_data();
    void birthdayNotice();
    void modeSwitches();
    void aboutBox();
    void endAndClose();
    void returnPressesTime();
    void intervalLabelClickDoesNothing();
};

// Uses create without Form_Load, so these are the values before any start-up code has replaced
// them. A changed design text shows up here even if start-up would hide it.
void TestMainWindow::designStateBeforeStartUp()
{
    NirpFixture f;
    frmNirp &w = f.create();
    QCOMPARE(w.windowTitle(), u"Nirp 1.07"_s);
    QCOMPARE(w.lblAMPM->text(), u"AM/PM"_s);
    QCOMPARE(w.lblTime->text(), u"00:00:00"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm OFF"_s);
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  1min"_s);
    QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    QCOMPARE(w.cmbTimeInt->currentText(), u"Combo1"_s);
    QCOMPARE(w.cmbTimeInt->count(), 8);
    QCOMPARE(w.Combo1[0]->currentText(), u"6"_s);
    QCOMPARE(w.Combo1[1]->currentText(), u"18"_s);
    QCOMPARE(w.txtAlarmTime->text(), u"Text1"_s);
    QCOMPARE(w.fraAlarmSet->title(), u"24hors Style"_s);
    QCOMPARE(w.cmdAlarmCancel->text(), u"Cencel"_s);
    QVERIFY(!w.Timer2->isActive());
    // Qt's default coarse timer may be off by 5 percent, which is 50 ms in a one-second wait and
    // enough to fire before the boundary. The tick relies on coming just after it.
    QCOMPARE(w.Timer2->timerType(), Qt::PreciseTimer);
    QCOMPARE(w.tmrAlarmInt->interval(), 1000);
}

void TestMainWindow::stateAfterStartUp()
{
    NirpFixture f;
    f.create();
    frmNirp &w = *f.w;
    w.Form_Load();
    // The tick is the start-up's own step, after the window is loaded.
    QVERIFY(!w.Timer2->isActive());
    startTick(w);
    QVERIFY(w.Timer2->isActive());
    // The first run is due just after the next second boundary of the clock (07:05:30.000).
    QCOMPARE(w.Timer2->interval(), 1000 + SecondTimer::LateMs);
    QCOMPARE(w.windowTitle(), u"October 21(Wed)"_s);
    QCOMPARE(w.size(), QSize(twipsToPixels(3400), twipsToPixels(2700)));
    QCOMPARE(w.lblTime->x(), 0);
    QCOMPARE(w.lblTime->width(), w.width());
    QCOMPARE(w.fraAlarmSet->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(w.fraAlarmSet->width(), w.width());
    QCOMPARE(w.state().IntervalMin, qint16(-1));
    QCOMPARE(w.state().SchedStart, qint16(6));
    QCOMPARE(w.state().SchedEnd, qint16(18));
    QCOMPARE(w.state().FaceCenterX, qint16(650));
    QCOMPARE(w.state().TwoPi, 6.283184f);
    QCOMPARE(w.state().AlarmCount, qint16(0));
    // The hour lists hold 0..23 and the texts are still the design values.
    QCOMPARE(w.Combo1[0]->count(), 24);
    QCOMPARE(w.Combo1[1]->itemText(23), u"23"_s);
    QCOMPARE(w.Combo1[0]->currentText(), u"6"_s);
    // No settings file: only "Random" to choose from.
    QCOMPARE(w.cmbLanguage->count(), 1);
    QCOMPARE(w.cmbLanguage->itemText(0), u"Random"_s);
    QCOMPARE(w.cmbLanguage->currentText(), QString());
    // Hidden controls exist with their handlers; the two "Stop" buttons lie outside the shrunken window.
    for (QWidget *hidden :
         {static_cast<QWidget *>(w.Picture1), static_cast<QWidget *>(w.fraAlarmSet), static_cast<QWidget *>(w.cmdTest),
          static_cast<QWidget *>(w.cmdOpen), static_cast<QWidget *>(w.cmdAlarmTest)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // The two "Stop" buttons are hidden, and lie outside the shrunken window until they are needed.
    const QRect client = w.centralWidget()->rect();
    QVERIFY(w.cmdAlarmStop->isHidden());
    QVERIFY(w.cmdStopTest->isHidden());
    QVERIFY(!client.intersects(w.cmdAlarmStop->geometry()));
    QVERIFY(!client.intersects(w.cmdStopTest->geometry()));
    QVERIFY(!w.lblTime->isHidden());
    // "Time" holds the window's focus, not a blinking text field.
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
    QVERIFY(w.mnuDigital->isChecked());
    QVERIFY(!w.mnuAnalog->isChecked());
    for (QAction *a : w.mnuTimeAnounce->actions())
        QVERIFY(!a->isChecked());
}

void TestMainWindow::menuTree()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QStringList top;
    // As shown and read: the mnemonic marker is no part of the caption.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(w.menuBar());
    for (int i = 0; i < bar->childCount(); ++i)
        top << bar->child(i)->text(QAccessible::Name);
    QCOMPARE(top, (QStringList{u"File"_s, u"Language"_s, u"Setting"_s}));
    const auto captions = [](QMenu *m) {
        QStringList out;
        for (QAction *a : m->actions())
            out << (a->isSeparator() ? u"-"_s : a->text());
        return out;
    };
    QCOMPARE(captions(w.mnuFile),
             (QStringList{u"Language Set"_s, u"Save Setting"_s, u"Info."_s, u"-"_s, u"End(Save Setting)"_s, u"End"_s}));
    QCOMPARE(captions(w.mnuSetting), (QStringList{u"Time Announce Interval"_s, u"Alarm"_s, u"Test"_s, u"Type"_s}));
    QCOMPARE(captions(w.mnuTimeAnounce), (QStringList{u"Nothing"_s, u"1hour"_s, u"1min"_s, u"2min"_s, u"5min"_s,
                                                      u"10min"_s, u"15min"_s, u"30min"_s}));
    QCOMPARE(captions(w.mnuAlamSet), (QStringList{u"AlarmON"_s, u"Time"_s}));
    QCOMPARE(captions(w.mnuTest), (QStringList{u"Hour"_s, u"Hour(Cont)"_s, u"Min"_s, u"Min(Cont)"_s}));
    QCOMPARE(captions(w.mnuType), (QStringList{u"Analog"_s, u"Digital"_s}));
    // The Language menu: 29 slots, a separator and Random; with no settings only Random shows.
    const QList<QAction *> lang = w.mnuLanguage->actions();
    QCOMPARE(lang.size(), 31);
    QCOMPARE(lang.first()->objectName(), u"mnuProgramer"_s);
    QVERIFY(lang[29]->isSeparator());
    QCOMPARE(lang[30]->text(), u"Random"_s);
    int shown = 0;
    for (QAction *a : lang)
        shown += a->isVisible() ? 1 : 0;
    QCOMPARE(shown, 2);
    QVERIFY(lang.first()->isChecked());
}

void TestMainWindow::tickChangesDisplayOncePerSecond()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // Ten runs 90 ms apart go from 50 ms to 50 + 9 * 90 = 860 ms, all within second 30. The one
    // change expected is from the design caption to 07:05:30.
    f.clock.set(QTime(7, 5, 30, 50));
    int changes = 0;
    QString last = w.lblTime->text();
    for (int i = 0; i < 10; ++i) {
        w.Timer2_Timer();
        if (w.lblTime->text() != last) {
            ++changes;
            last = w.lblTime->text();
        }
        f.clock.advance(90);
    }
    QCOMPARE(changes, 1);
    QCOMPARE(w.lblTime->text(), u"07:05:30"_s);
    QCOMPARE(w.lblAMPM->text(), u"AM"_s);
    // The second just shown is remembered, and this is what keeps the other nine runs from
    // touching the display.
    QCOMPARE(w.state().LastSecond, qint16(30));
    // The skipped seconds of a long pause are never shown: the next tick shows the second it finds.
    f.tickAt(QTime(19, 6, 2));
    QCOMPARE(w.lblTime->text(), u"07:06:02"_s);
    QCOMPARE(w.lblAMPM->text(), u"PM"_s);
    // The 24-hour value is kept in the state, while the caption shows the same hour as 07 with PM.
    QCOMPARE(w.state().Hour24, qint16(19));
}

// LastSecond starts at 0, so a first tick at second 0 looks like one already shown and changes
// nothing. The tick at second 1 is the first to differ.
void TestMainWindow::tickAtSecondZeroKeepsDesignCaptions()
{
    NirpFixture f;
    frmNirp &w = f.start();
    f.tickAt(QTime(7, 5, 0, 300));
    QCOMPARE(w.lblTime->text(), u"00:00:00"_s);
    QCOMPARE(w.lblAMPM->text(), u"AM/PM"_s);
    f.tickAt(QTime(7, 5, 1));
    QCOMPARE(w.lblTime->text(), u"07:05:01"_s);
}

// Each run sets the next one just after the next second boundary of the time it read; the display changes once
// per new second, whether the run comes just after the boundary, late, or early (before it).
void TestMainWindow::tickRunsJustAfterEachSecondBoundary_data()
{
    QTest::addColumn<QList<QTime>>("runs");
    QTest::addColumn<QStringList>("shown");   // lblTime after each run
    QTest::addColumn<QList<int>>("nextWait"); // Timer2's wait after each run
    // The wait is the time left to the next full second plus this margin, so that a timer firing
    // slightly early still lands behind the boundary.
    const int late = SecondTimer::LateMs;
    // 5 ms past the second leaves 995 ms, and 6 ms past leaves 994 ms. The wait is worked out anew
    // each time, so small delays do not add up.
    QTest::newRow("on time") << QList<QTime>{QTime(7, 5, 30, 5), QTime(7, 5, 31, 5), QTime(7, 5, 32, 6)}
                             << QStringList{u"07:05:30"_s, u"07:05:31"_s, u"07:05:32"_s}
                             << QList<int>{995 + late, 995 + late, 994 + late};
    // At 30.998 the second is still 30: the display stays, and the next run is set for the
    // remaining 2 ms plus the margin.
    QTest::newRow("early run only waits on")
        << QList<QTime>{QTime(7, 5, 30, 5), QTime(7, 5, 30, 998), QTime(7, 5, 31, 4)}
        << QStringList{u"07:05:30"_s, u"07:05:30"_s, u"07:05:31"_s} << QList<int>{995 + late, 2 + late, 996 + late};
    // Seconds 31 to 33 pass without a run and are not made up. From 34.720 there are 280 ms left.
    QTest::newRow("late after a long announcement")
        << QList<QTime>{QTime(7, 5, 30, 5), QTime(7, 5, 34, 720)} << QStringList{u"07:05:30"_s, u"07:05:34"_s}
        << QList<int>{995 + late, 280 + late};
    QTest::newRow("wall clock set forward")
        << QList<QTime>{QTime(7, 5, 30, 5), QTime(9, 0, 0, 400)} << QStringList{u"07:05:30"_s, u"09:00:00"_s}
        << QList<int>{995 + late, 600 + late};
    // A tick looks for a different second, not a later one, so going back from 30 to 29 changes
    // the display as well.
    QTest::newRow("wall clock set back") << QList<QTime>{QTime(7, 5, 30, 5), QTime(7, 5, 29, 900), QTime(7, 5, 30, 4)}
                                         << QStringList{u"07:05:30"_s, u"07:05:29"_s, u"07:05:30"_s}
                                         << QList<int>{995 + late, 100 + late, 996 + late};
}

void TestMainWindow::tickRunsJustAfterEachSecondBoundary()
{
    QFETCH(QList<QTime>, runs);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, nextWait);
    NirpFixture f;
    frmNirp &w = f.start();
    // The three lists run in parallel and must be equally long, because shown and nextWait are
    // read at the index of runs.
    for (qsizetype i = 0; i < runs.size(); ++i) {
        f.tickAt(runs[i]);
        QCOMPARE(w.lblTime->text(), shown[i]);
        QCOMPARE(w.Timer2->interval(), nextWait[i]);
        // Even a run exactly on a boundary waits no longer than one full second plus the margin,
        // so no second is left out by design.
        QVERIFY(w.Timer2->interval() <= 1000 + SecondTimer::LateMs);
    }
}

// Started again (after the alarm panel or a voice test), the tick's first run comes just after the next boundary.
void TestMainWindow::tickStartsAtTheNextBoundary()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // 380 ms into the second leave 620 ms. The wait left over from start-up must not be used
    // again.
    f.clock.set(QTime(7, 5, 40, 380));
    w.Timer2->start();
    QVERIFY(w.Timer2->isActive());
    QCOMPARE(w.Timer2->interval(), 620 + SecondTimer::LateMs);
    w.Timer2->stop();
}

// Through the event loop: the timer runs the tick, and the tick sets its next run from the clock it read.
void TestMainWindow::tickFollowsTheRealTimer()
{
    NirpFixture f;
    frmNirp &w = f.start();
    f.clock.set(QTime(7, 5, 41, 999)); // the first run is due a few milliseconds from now
    w.Timer2->start();
    // QTRY_COMPARE runs the event loop while it waits, which lets the real timer fire. The mock
    // clock stands still until the test moves it.
    QTRY_COMPARE(w.lblTime->text(), u"07:05:41"_s);
    f.clock.set(QTime(7, 5, 42, 998));
    // The run at 41.999 left a wait of 1 ms plus the margin, so the new value proves that another
    // run has read the clock. Further runs at the same frozen time set the same wait, so the check
    // cannot miss it.
    QTRY_COMPARE(w.Timer2->interval(), 2 + SecondTimer::LateMs);
    f.clock.set(QTime(7, 5, 43, 10));
    QTRY_COMPARE(w.lblTime->text(), u"07:05:43"_s);
    // Read at 43.010, the clock leaves 990 ms to the next second.
    QCOMPARE(w.Timer2->interval(), 990 + SecondTimer::LateMs);
    w.Timer2->stop();
}

void TestMainWindow::analogTickMovesHandsOnly()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // A digital tick comes first so that the caption holds a known time, which the analog tick
    // must leave alone.
    f.tickAt(QTime(10, 10, 29));
    w.mnuAnalog_Click();
    f.tickAt(QTime(10, 10, 30));
    QCOMPARE(w.lblTime->text(), u"10:10:29"_s); // the last digital tick's caption stays
    // At 10:10 this hand stands 305 degrees clockwise from the top: 300 for ten hours and 5 for
    // ten minutes. With a length of about 359 it ends 294 left of and 206 above the centre (650,
    // 650).
    QCOMPARE(w.face().hands[0].to, QPoint(356, 444));
    // Ten minutes are 60 degrees. The 30 seconds are not added, as that would give 63 degrees and
    // another end point.
    QCOMPARE(w.face().hands[1].to, QPoint(1116, 381));
    // Second 30 points straight down, so x stays at the centre's 650.
    QCOMPARE(w.face().hands[2].to, QPoint(650, 1188));
    // The face widget must hold the same end point as the window's own data, or it would draw old
    // hands.
    QCOMPARE(w.Picture1->geometryData().hands[2].to, QPoint(650, 1188));
}

// Within the first minute of midnight and noon, seconds 0, 10 and 50 refresh the date and second 5
// does not. A tick missed at 00:00:00 can therefore be made up at 00:00:10.
void TestMainWindow::dateCaptionAtMidnightAndNoon_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("midnight 00") << QTime(0, 0, 0) << true;
    QTest::newRow("midnight 10") << QTime(0, 0, 10) << true;
    QTest::newRow("midnight 05") << QTime(0, 0, 5) << false;
    QTest::newRow("noon 00") << QTime(12, 0, 0) << true;
    QTest::newRow("noon 50") << QTime(12, 0, 50) << true;
    QTest::newRow("12:01") << QTime(12, 1, 0) << false;
    QTest::newRow("other") << QTime(7, 0, 0) << false;
}

void TestMainWindow::dateCaptionAtMidnightAndNoon()
{
    QFETCH(QTime, time);
    QFETCH(bool, refreshed);
    NirpFixture f;
    frmNirp &w = f.start();
    // The window was started on the 21st and the clock now says the 22nd, so the title shows
    // whether this tick refreshed it.
    f.clock.set(QDateTime(QDate(2026, 10, 22), time));
    // Several rows fall on second 0, the start value of LastSecond. Without the reset their tick
    // would be skipped.
    w.state().LastSecond = -1;
    w.Timer2_Timer();
    QCOMPARE(w.windowTitle(), refreshed ? u"October 22(Thr)"_s : u"October 21(Wed)"_s);
}

// The two near misses, the next day and the same day a month later, show that both day and month
// must match.
void TestMainWindow::birthdayNotice_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("notice");
    QTest::newRow("23 January") << QDate(2027, 1, 23) << true;
    QTest::newRow("24 January") << QDate(2027, 1, 24) << false;
    QTest::newRow("23 February") << QDate(2027, 2, 23) << false;
}

void TestMainWindow::birthdayNotice()
{
    QFETCH(QDate, date);
    QFETCH(bool, notice);
    NirpFixture f;
    // The notice is decided in Form_Load, so the date has to be set before it runs.
    f.clock.set(QDateTime(date, QTime(9, 0, 0)));
    f.create();
    f.w->Form_Load();
    QCOMPARE(f.boxes.shown.size(), notice ? 1 : 0);
    if (notice) {
        QCOMPARE(f.boxes.shown[0].kind, u"information"_s);
        // This box carries 1.04 in its title, unlike the 1.07 of the window and the about box.
        QCOMPARE(f.boxes.shown[0].title, u"Nirp ver 1.04"_s);
        QCOMPARE(f.boxes.shown[0].text, u"It is Okki's birthday, today."_s);
    }
}

// Goes through each way to change the mode, by clicking the time, the face or a menu entry. After
// each change the visible display and the two menu marks have to agree.
void TestMainWindow::modeSwitches()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.lblTime->click();
    QVERIFY(w.lblTime->isHidden());
    QVERIFY(!w.Picture1->isHidden());
    QVERIFY(w.mnuAnalog->isChecked());
    QVERIFY(!w.mnuDigital->isChecked());
    // Emits the face's signal directly, so this checks the connection to the mode switch and not
    // the mouse handling of the face.
    Q_EMIT w.Picture1->clicked();
    QVERIFY(!w.lblTime->isHidden());
    QVERIFY(w.Picture1->isHidden());
    QVERIFY(!w.mnuAnalog->isChecked());
    QVERIFY(w.mnuDigital->isChecked());
    w.mnuAnalog->trigger();
    QVERIFY(w.mnuAnalog->isChecked());
    // Triggering a checkable action normally flips its mark, so a second choice would clear it
    // unless something keeps it set.
    w.mnuAnalog->trigger(); // choosing it again keeps the mode
    QVERIFY(w.mnuAnalog->isChecked());
    QVERIFY(!w.mnuDigital->isChecked());
    w.mnuDigital->trigger();
    QVERIFY(!w.lblTime->isHidden());
    // "Time" holds the window's focus, not a blinking text field.
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
    QVERIFY(w.mnuDigital->isChecked());
}

void TestMainWindow::aboutBox()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuInfo->trigger();
    // Waits through the event loop, so the box may also open after trigger has returned.
    QTRY_COMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].kind, u"information"_s);
    QCOMPARE(f.boxes.shown[0].title, u"Nirp ver 1.07"_s);
    const QString text = f.boxes.shown[0].text;
    // The text has four parts divided by a lone CR, with no LF anywhere.
    QCOMPARE(text.count(u'\r'), 3);
    QVERIFY(!text.contains(u'\n'));
    // section counts from zero, so 3 means everything after the third CR.
    QVERIFY(text.section(u'\r', 3).startsWith(u"URL=="_s));
}

void TestMainWindow::endAndClose()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QSignalSpy ended(&w, &frmNirp::programEnded);
    w.mnuEnd->trigger();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!QFile::exists(f.work.filePath(u"nirp01.ini"_s))); // "End" saves nothing
    w.close();
    // The spy keeps the entry from "End", so 2 means that closing the window sent exactly one
    // more.
    QCOMPARE(ended.size(), 2);
}

void TestMainWindow::returnPressesTime()
{
    NirpFixture f;
    frmNirp &w = f.start();
    f.clock.set(QTime(7, 5, 30));
    w.show();
    // The key goes to the window and not to the button, so the window has to pass Return on to
    // "Time". At 07:05:30 this plays one clip for the hour and one for the minute.
    QTest::keyClick(&w, Qt::Key_Return);
    QTRY_VERIFY(!f.device.played.isEmpty());
    // No language chosen yet: the paths begin with the backslash and the type falls back to "Ja".
    QCOMPARE(f.device.played, (QStringList{u"\\07h.wav"_s, u"\\05m.wav"_s}));
    // The device learnt the whole announcement before its first clip.
    QCOMPARE(f.device.prefetched, QList<QStringList>{f.device.played});
    // The button must still be there, or there again, once the announcement has played.
    QVERIFY(!w.cmdNowTime->isHidden());
}

// The label looks like the other clickable ones, but a click must leave its text, the interval
// value and the menu marks as they were.
void TestMainWindow::intervalLabelClickDoesNothing()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.lblTimeInterval->click();
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  1min"_s);
    QCOMPARE(w.state().IntervalMin, qint16(-1));
    for (QAction *a : w.mnuTimeAnounce->actions())
        QVERIFY(!a->isChecked());
}

// Creates a full application object, which the window, its menus and the event loop need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
