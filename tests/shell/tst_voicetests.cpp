// The four voice tests of the "Test" menu through the real main window. The continuous tests are driven by
// calling the Timer handler of tmrTest by hand; the interactive ones are answered through the message boxes.

#include "ClickLabel.h"
#include "NirpFixture.h"
#include "Startup.h"
#include "Twips.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One slot, "Voice", of the given type, chosen as the current language.
QByteArray voiceOfType(const QString &type)
{
    // The slot's name and the current language are spelled differently: "Prog" lists the slot and
    // "Programer" selects it, as "Us03" and "User03" do in the Thai test. Changing one without the
    // other would leave the pair out of step.
    return languageSettings({{u"Prog"_s, type, u"Voice"_s}}, u"Programer"_s);
}

// Message boxes that let the test look at the window while a question is open, then answer Cancel.
class LookingBoxes final : public MessageBoxes
{
public:
    std::function<void()> onQuestion;
    void information(QWidget *, const QString &, const QString &) override {}
    void warning(QWidget *, const QString &, const QString &) override {}
    Answer question(QWidget *, const QString &, const QString &) override
    {
        // An empty std::function throws when called, so a test has to set onQuestion before it
        // opens the first question.
        onQuestion();
        // Cancel ends an interactive run at its first box, so the callback looks at the window
        // once per run.
        return Cancel;
    }
};

} // namespace

class TestVoiceTests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void continuousHourTest();
    void continuousMinuteTest();
    void stopDuringStepEndsAtNextTick();
    void restartWhileRunning();
    void workedExamples_data();
    void workedExamples();
    void thHalfOfDayFromTestHour();
    void stepDeviceOperations();
    void minuteStepKeepsHourText();
    void replayAfterMinuteStepSkipsMarker();
    void interactiveHourAnswers_data();
    void interactiveHourAnswers();
    void interactiveMinuteTest();
    void interactiveBoxWithTickStopped();
    void interactiveBoxShowsOldCaptionInAnalog();
    void randomPerStepAndPerRun();
};

void TestVoiceTests::continuousHourTest()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    // Started by hand so that the next check shows the menu command stopping the tick, not a tick
    // that never ran.
    w.Timer2->start();
    w.mnuHourCont->trigger();
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(w.tmrTest->isActive());
    QCOMPARE(w.tmrTest->interval(), 300);
    QVERIFY(!w.cmdStopTest->isHidden());
    QCOMPARE(w.cmdStopTest->pos(), QPoint(0, twipsToPixels(960)));
    QVERIFY(w.cmdNowTime->isHidden());

    for (int k = 0; k < 24; ++k) {
        // Before a tick TestCount holds the hour about to be spoken, and the tick moves it on
        // afterwards. At k = 13 it reads 13 here and 14 at the start of the next round.
        QCOMPARE(w.state().TestCount, qint16(k));
        w.tmrTest_Timer();
        // Hours 0 and 12 both leave remainder 0 and must read "12"; hour 13 leaves 1 and becomes
        // "01" after padding to two digits.
        const QString hh = u"%1"_s.arg(k % 12 == 0 ? 12 : k % 12, 2, 10, QChar(u'0'));
        // takePlayed() empties the device's list as well as returning it, so this compares one
        // step's clips, and the isEmpty() check after the loop sees the ending tick alone.
        QCOMPARE(f.takePlayed(), in(u"Voice"_s, {hh + u"h.wav"_s, u"oclock.wav"_s}));
        QCOMPARE(w.lblAMPM->text(), k < 12 ? u"AM"_s : u"PM"_s);
        QCOMPARE(w.lblTime->text(), hh + u":00"_s);
        QCOMPARE(w.state().Hour24, qint16(k));
        // This holds even at k = 23, where TestCount has already reached the limit of 24: the
        // limit is noticed by the tick that follows, not by the step that reaches it.
        QVERIFY(w.tmrTest->isActive());
        QVERIFY(!w.cmdStopTest->isHidden());
        QVERIFY(w.cmdNowTime->isHidden());
    }
    // The 25th tick speaks nothing and ends the test.
    w.tmrTest_Timer();
    QVERIFY(f.device.played.isEmpty());
    // The ending tick does not count itself, so the value stays at 24 instead of moving to 25.
    QCOMPARE(w.state().TestCount, qint16(24));
    QVERIFY(!w.tmrTest->isActive());
    QVERIFY(w.cmdStopTest->isHidden());
    QVERIFY(w.Timer2->isActive());
    QVERIFY(!w.cmdNowTime->isHidden());
    w.Timer2->stop();
}

void TestVoiceTests::continuousMinuteTest()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    w.mnuMinCont->trigger();
    int steps = 0;
    // The bound of 100 keeps the loop finite should the run fail to end; steps would then be 100
    // and the comparison with 60 below would fail.
    for (; steps < 100 && w.tmrTest->isActive(); ++steps) {
        w.tmrTest_Timer();
        const QStringList clips = f.takePlayed();
        // The break skips the loop's increment, so the silent ending tick is not counted: minutes
        // 0 to 59 give steps = 60.
        if (!w.tmrTest->isActive()) {
            QVERIFY(clips.isEmpty());
            break;
        }
        QCOMPARE(w.lblAMPM->text(), u"TEST"_s);
        QCOMPARE(w.lblTime->text(), u"%1"_s.arg(steps, 2, 10, QChar(u'0')));
        // The minutes are placed under a fixed hour of 12 AM. Step 7 sets TimeText to "AM
        // 12:07:00" while lblTime shows a bare "07".
        QCOMPARE(w.state().TimeText, u"AM 12:%1:00"_s.arg(steps, 2, 10, QChar(u'0')));
        for (const QString &c : clips)
            QVERIFY2(!c.endsWith(u"h.wav"_s), qPrintable(c)); // no hour clip under the marker
        // The three sampled minutes cover the ways "En" builds a minute: 0 is "oclock" alone, 5
        // has a zero clip before the units, and 25 splits into 20 and 5.
        if (steps == 0)
            QCOMPARE(clips, in(u"Voice"_s, {u"oclock.wav"_s}));
        if (steps == 5)
            QCOMPARE(clips, in(u"Voice"_s, {u"0.wav"_s, u"05m.wav"_s}));
        if (steps == 25)
            QCOMPARE(clips, in(u"Voice"_s, {u"20.wav"_s, u"05m.wav"_s}));
    }
    QCOMPARE(steps, 60);
    QVERIFY(w.cmdStopTest->isHidden());
    QVERIFY(w.Timer2->isActive());
    QVERIFY(!w.cmdNowTime->isHidden());
    // Minute 59 wrote slots 2 and 3; slot 1 keeps the marker text of the preset.
    QCOMPARE(w.state().WavPath1, u"TEST"_s);
    QCOMPARE(w.state().WavPath2, u"Voice\\50.wav"_s);
    QCOMPARE(w.state().WavPath3, u"Voice\\09m.wav"_s);
    w.Timer2->stop();
}

void TestVoiceTests::stopDuringStepEndsAtNextTick()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    w.mnuHourCont->trigger();
    w.tmrTest_Timer();
    w.tmrTest_Timer();
    f.takePlayed();
    // "Stop" pressed while the first clip of step 2 plays: the step still finishes.
    bool pressed = false;
    // onPlay runs inside PLAY, so the click arrives while tmrTest_Timer() is still at work. The
    // step plays two clips and calls this twice; the flag limits the click to the first.
    f.device.onPlay = [&](const QString &) {
        if (!pressed) {
            pressed = true;
            w.cmdStopTest->click();
        }
    };
    w.tmrTest_Timer();
    QCOMPARE(f.takePlayed(), in(u"Voice"_s, {u"02h.wav"_s, u"oclock.wav"_s}));
    QVERIFY(w.cmdStopTest->isHidden());
    // The button disappears at once, but the timer has to stay active: the following tick is what
    // ends the run and brings Timer2 and cmdNowTime back.
    QVERIFY(w.tmrTest->isActive());
    w.tmrTest_Timer();
    QVERIFY(f.device.played.isEmpty());
    // Steps 0, 1 and 2 were counted and the ending tick was not. A value of 3, far below 24, shows
    // that the button ended the run, not the limit.
    QCOMPARE(w.state().TestCount, qint16(3));
    QVERIFY(!w.tmrTest->isActive());
    QVERIFY(w.Timer2->isActive());
    QVERIFY(!w.cmdNowTime->isHidden());
    w.Timer2->stop();
}

void TestVoiceTests::restartWhileRunning()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    w.mnuHourCont->trigger();
    for (int i = 0; i < 5; ++i)
        w.tmrTest_Timer();
    // The hour run is neither stopped nor finished here. Its five steps left TestCount at 5, and
    // the new command must reset the count and replace the limit of 24 with 60.
    w.mnuMinCont->trigger();
    QCOMPARE(w.state().TestCount, qint16(0));
    QCOMPARE(w.state().TestLimit, qint16(60));
    // Throws away the clips of the five hour steps, so that the next comparison sees minute 0
    // alone.
    f.takePlayed();
    w.tmrTest_Timer();
    QCOMPARE(f.takePlayed(), in(u"Voice"_s, {u"oclock.wav"_s}));
    QCOMPARE(w.lblAMPM->text(), u"TEST"_s);
}

void TestVoiceTests::workedExamples_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("minutes");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<QString>("ampm");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("clips");
    // Rows name their clips without a folder; in() adds "Voice" here, the folder that
    // voiceOfType() gives the slot.
    const auto row = [](const char *name, const QString &type, bool minutes, int k, const QString &timeText,
                        const QString &ampm, const QString &shown, const QStringList &clips) {
        QTest::newRow(name) << type << minutes << k << timeText << ampm << shown << in(u"Voice"_s, clips);
    };
    row("En hour 0", u"En"_s, false, 0, u"AM 12:00:00"_s, u"AM"_s, u"12:00"_s, {u"12h.wav"_s, u"oclock.wav"_s});
    row("En hour 13", u"En"_s, false, 13, u"PM 01:00:00"_s, u"PM"_s, u"01:00"_s, {u"01h.wav"_s, u"oclock.wav"_s});
    row("En min 0", u"En"_s, true, 0, u"AM 12:00:00"_s, u"TEST"_s, u"00"_s, {u"oclock.wav"_s});
    row("En min 5", u"En"_s, true, 5, u"AM 12:05:00"_s, u"TEST"_s, u"05"_s, {u"0.wav"_s, u"05m.wav"_s});
    row("En min 25", u"En"_s, true, 25, u"AM 12:25:00"_s, u"TEST"_s, u"25"_s, {u"20.wav"_s, u"05m.wav"_s});
    // "Da" puts "00.wav" before the hour where "En" puts "oclock.wav" after it, and hour 13 is
    // again read as 01.
    row("Da hour 0", u"Da"_s, false, 0, u"AM 12:00:00"_s, u"AM"_s, u"12:00"_s, {u"00.wav"_s, u"12.wav"_s});
    row("Da hour 13", u"Da"_s, false, 13, u"PM 01:00:00"_s, u"PM"_s, u"01:00"_s, {u"00.wav"_s, u"01.wav"_s});
    row("Da min 0", u"Da"_s, true, 0, u"AM 12:00:00"_s, u"TEST"_s, u"00"_s, {u"00.wav"_s});
    row("Da min 5", u"Da"_s, true, 5, u"AM 12:05:00"_s, u"TEST"_s, u"05"_s, {u"05.wav"_s});
    // "Da" speaks the units before the tens, and the units clip changes with its place: minute 5
    // alone is "05.wav", but in 25 it is "05m.wav" followed by "20.wav".
    row("Da min 25", u"Da"_s, true, 25, u"AM 12:25:00"_s, u"TEST"_s, u"25"_s, {u"05m.wav"_s, u"20.wav"_s});
}

void TestVoiceTests::workedExamples()
{
    QFETCH(QString, type);
    QFETCH(bool, minutes);
    QFETCH(int, k);
    QFETCH(QString, timeText);
    QFETCH(QString, ampm);
    QFETCH(QString, shown);
    QFETCH(QStringList, clips);
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(type));
    (minutes ? w.mnuMinCont : w.mnuHourCont)->trigger();
    // Set after the trigger, which puts TestCount back to 0. One tick then performs step k without
    // playing the steps before it.
    w.state().TestCount = qint16(k);
    w.tmrTest_Timer();
    QCOMPARE(w.state().TimeText, timeText);
    QCOMPARE(w.lblAMPM->text(), ampm);
    QCOMPARE(w.lblTime->text(), shown);
    QCOMPARE(f.device.played, clips);
    QCOMPARE(w.state().CurLangType, type);
}

void TestVoiceTests::thHalfOfDayFromTestHour()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Us03"_s, u"Th"_s, u"Thai"_s}}, u"User03"_s));
    // With the clock at 19:00, a half of the day taken from the clock would give PM for test hour
    // 0. The expected "12hAM.wav" can come only from the hour under test.
    f.freshTickAt(QTime(19, 0, 5)); // the clock says PM
    w.mnuHourCont->trigger();
    w.tmrTest_Timer();
    QCOMPARE(f.takePlayed(), in(u"Thai"_s, {u"12hAM.wav"_s}));
    w.state().TestCount = 12;
    w.tmrTest_Timer();
    QCOMPARE(f.takePlayed(), in(u"Thai"_s, {u"12hPM.wav"_s}));
    // The minute test reads no half of the day and plays no hour clip.
    w.mnuMinCont->trigger();
    // Minute 21 splits into 20 and 1, and this voice's units clip has no leading zero: "1m.wav",
    // where "En" has names such as "05m.wav".
    w.state().TestCount = 21;
    w.tmrTest_Timer();
    QCOMPARE(f.takePlayed(), in(u"Thai"_s, {u"20.wav"_s, u"1m.wav"_s}));
}

void TestVoiceTests::stepDeviceOperations()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"Ja"_s));
    w.mnuMinCont->trigger();
    w.state().TestCount = 5;
    // Cleared after the trigger, so that the exact comparison below holds the operations of this
    // one step and nothing from starting the window or the test.
    f.device.log.clear();
    w.tmrTest_Timer();
    QCOMPARE(f.device.log, (QStringList{u"Wait=False"_s, u"Notify=True"_s, u"Notify=True"_s, u"Notify=True"_s,
                                        u"FileName=Voice\\05m.wav"_s, u"OPEN"_s, u"PLAY"_s, u"STOP"_s, u"CLOSE"_s}));
    // The minute preset is the marker text in all three slots; "Ja" at 05 writes only slot 3.
    QCOMPARE(w.state().WavPath1, u"TEST"_s);
    QCOMPARE(w.state().WavPath2, u"TEST"_s);
    QCOMPARE(w.state().WavPath3, u"Voice\\05m.wav"_s);
    // The hour preset: folder\[hh]h.wav, folder\[t]0.wav, folder\0[n]m.wav; "Ja" at 07:00 writes slot 1 only.
    w.mnuHourCont->trigger();
    w.state().TestCount = 7;
    w.tmrTest_Timer();
    QCOMPARE(w.state().WavPath1, u"Voice\\07h.wav"_s);
    QCOMPARE(w.state().WavPath2, u"Voice\\00.wav"_s);
    QCOMPARE(w.state().WavPath3, u"Voice\\00m.wav"_s);
}

void TestVoiceTests::minuteStepKeepsHourText()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"Ja"_s));
    w.cmdNowTime->click(); // 7:05: HourText "07"
    w.mnuMinCont->trigger();
    w.tmrTest_Timer();
    QCOMPARE(w.state().TimeText, u"AM 12:00:00"_s);
    QCOMPARE(w.state().HourText, u"07"_s); // the continuous minute step does not cut the hour
    // Stop alone leaves tmrTest running, so one more tick is needed to finish the continuous run
    // before the interactive one starts.
    w.cmdStopTest->click();
    w.tmrTest_Timer();
    w.Timer2->stop();
    // No passes over minute 01 and Cancel ends the run at 02, so two boxes are enough to see
    // HourText change without a clip being played.
    f.boxes.answers = {MessageBoxes::No, MessageBoxes::Cancel};
    w.mnuMin_Click();
    QCOMPARE(w.state().HourText, u"12"_s); // the interactive one does
    // The list was not emptied at any point, so the count also covers the continuous step: "Ja" at
    // minute 0 plays nothing.
    QCOMPARE(f.device.played.size(), 2);   // only the 7:05 announcement; No and Cancel speak nothing
    w.Timer2->stop();
}

void TestVoiceTests::replayAfterMinuteStepSkipsMarker()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"Ja"_s));
    // By default the recording device opens whatever path it is given, "TEST" included; this makes
    // it refuse the marker so that the replay has something to skip.
    f.onlyClipPathsOpen();
    w.mnuMinCont->trigger();
    w.state().TestCount = 7;
    w.tmrTest_Timer();
    f.takePlayed();
    w.cmdTest_Click();
    // "TEST" in slots 1 and 2 cannot be opened; only the minute clip plays again.
    QCOMPARE(f.device.played, QStringList{u"Voice\\07m.wav"_s});
    QCOMPARE(f.device.skipped, (QStringList{u"TEST"_s, u"TEST"_s}));
}

void TestVoiceTests::interactiveHourAnswers_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("spoken"); // hours spoken
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("lastAnswer");
    using A = MessageBoxes;
    // The answers match the boxes in order, starting at hour 0. Five times Yes speaks hours 0 to
    // 4, and the sixth box, for hour 5, gets Cancel.
    QTest::newRow("Cancel at 5") << QList<int>{A::Yes, A::Yes, A::Yes, A::Yes, A::Yes, A::Cancel}
                                 << QList<int>{0, 1, 2, 3, 4} << 6 << int(A::Cancel);
    // No leaves out one hour and goes on, unlike Cancel: 5 is not spoken, 6 is, and the eighth
    // box, for hour 7, ends the run.
    QTest::newRow("No at 5 offers 6") << QList<int>{A::Yes, A::Yes, A::Yes, A::Yes, A::Yes, A::No, A::Yes, A::Cancel}
                                      << QList<int>{0, 1, 2, 3, 4, 6} << 8 << int(A::Cancel);
    QTest::newRow("Cancel at once") << QList<int>{A::Cancel} << QList<int>{} << 1 << int(A::Cancel);
    QList<int> all;
    QList<int> hours;
    for (int k = 0; k < 24; ++k) {
        // Even hours get Yes and odd ones No, so the last answer, at k = 23, is No: this run ends
        // because the hours run out, with no 25th box.
        all << (k % 2 ? A::No : A::Yes);
        if (k % 2 == 0)
            hours << k;
    }
    QTest::newRow("every other hour") << all << hours << 24 << int(A::No);
}

void TestVoiceTests::interactiveHourAnswers()
{
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, spoken);
    QFETCH(int, boxes);
    QFETCH(int, lastAnswer);
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    for (int a : answers)
        f.boxes.answers << MessageBoxes::Answer(a);
    QList<bool> hidden;
    // Notes at each clip whether cmdNowTime is hidden. The list is later compared with as many
    // true values as there are expected clips, so a single clip played with it visible fails the
    // test.
    f.device.onPlay = [&](const QString &) { hidden << w.cmdNowTime->isHidden(); };
    w.Timer2->start();
    w.mnuHour_Click();

    QCOMPARE(f.boxes.shown.size(), boxes);
    for (int k = 0; k < boxes; ++k) {
        QCOMPARE(f.boxes.shown[k].kind, u"question"_s);
        QCOMPARE(f.boxes.shown[k].title, u"Time Test"_s);
        // The question names the hour in 12-hour form without AM or PM, so boxes 1 and 13 both
        // read "01:00".
        QCOMPARE(f.boxes.shown[k].text, u"%1:00"_s.arg(k % 12 == 0 ? 12 : k % 12, 2, 10, QChar(u'0')));
    }
    QStringList expected;
    for (int k : spoken)
        expected << in(u"Voice"_s, {u"%1h.wav"_s.arg(k % 12 == 0 ? 12 : k % 12, 2, 10, QChar(u'0')), u"oclock.wav"_s});
    QCOMPARE(f.device.played, expected);
    QCOMPARE(hidden, QList<bool>(expected.size(), true));
    QCOMPARE(int(w.state().TestAnswer), lastAnswer);
    QVERIFY(!w.cmdNowTime->isHidden());
    QVERIFY(w.Timer2->isActive());
    QCOMPARE(w.state().LangFolder, u"Voice"_s);
    w.Timer2->stop();
}

void TestVoiceTests::interactiveMinuteTest()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"Da"_s));
    // No answers are set, and the scripted boxes reply Yes once their list is empty.
    w.mnuMin_Click(); // every box answered Yes
    QCOMPARE(f.boxes.shown.size(), 59);
    QCOMPARE(f.boxes.shown.first().title, u"Test"_s);
    QCOMPARE(f.boxes.shown.first().text, u"01"_s); // minute 00 is not offered
    QCOMPARE(f.boxes.shown.last().text, u"59"_s);
    QCOMPARE(w.lblAMPM->text(), u"TEST"_s);
    for (const QString &c : f.device.played)
        QVERIFY2(!c.endsWith(u"oclock.wav"_s), qPrintable(c));
    QCOMPARE(f.device.played.mid(0, 2), in(u"Voice"_s, {u"01.wav"_s, u"02.wav"_s}));
    // Minute 59 closes the run with its units first, 9 and then 50.
    QCOMPARE(f.device.played.mid(f.device.played.size() - 2), in(u"Voice"_s, {u"09m.wav"_s, u"50.wav"_s}));
    QVERIFY(w.Timer2->isActive());
    w.Timer2->stop();
}

void TestVoiceTests::interactiveBoxWithTickStopped()
{
    NirpFixture f;
    LookingBoxes boxes;
    // Started as the clock is, its tick running.
    f.w = loadWindow(NirpServices{&f.clock, &f.random, &boxes, &f.files, &f.device});
    frmNirp &w = *f.w;
    startTick(w);
    // Both flags start at the opposite of what is expected, so the test also fails if no question
    // was ever opened.
    bool timeHidden = false;
    bool ticking = true;
    boxes.onQuestion = [&] {
        timeHidden = w.cmdNowTime->isHidden();
        ticking = w.Timer2->isActive();
    };
    w.mnuHour_Click();
    QVERIFY(timeHidden);
    QVERIFY(!ticking);
    QVERIFY(!w.cmdNowTime->isHidden());
    QVERIFY(w.Timer2->isActive());
    w.Timer2->stop();
}

void TestVoiceTests::interactiveBoxShowsOldCaptionInAnalog()
{
    NirpFixture f;
    frmNirp &w = f.startWith(voiceOfType(u"En"_s));
    f.tickAt(QTime(10, 10, 29));
    w.mnuAnalog->trigger();
    f.boxes.answers = {MessageBoxes::Yes, MessageBoxes::Cancel};
    w.mnuHour_Click();
    QCOMPARE(f.boxes.shown.size(), 2);
    // The boxes repeat the caption left by the tick at 10:10:29, while the run itself still counts
    // from hour 0: Yes at the first box speaks 12.
    QCOMPARE(f.boxes.shown[0].text, u"10:10:29"_s);
    QCOMPARE(f.boxes.shown[1].text, u"10:10:29"_s);
    QCOMPARE(f.device.played, in(u"Voice"_s, {u"12h.wav"_s, u"oclock.wav"_s}));
    w.Timer2->stop();
}

void TestVoiceTests::randomPerStepAndPerRun()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"User00"_s));
    // Continuous: each step draws: Programer, English, Japanese.
    f.random.push(0.0);
    f.random.push(0.9);
    f.random.push(0.3);
    w.mnuHourCont->trigger();
    QStringList firstClips;
    for (int k = 0; k < 3; ++k) {
        w.tmrTest_Timer();
        // The first clip's folder is enough to tell which language was drawn; value(0) gives an
        // empty string, not a failed assertion, if nothing was played.
        firstClips << f.takePlayed().value(0);
        // The drawn language is not written back: LangFolder stays "Random", so that the next step
        // draws again.
        QCOMPARE(w.state().LangFolder, u"Random"_s);
    }
    QCOMPARE(firstClips, (QStringList{u"Programer\\12h.wav"_s, u"English\\01h.wav"_s, u"Japanese\\02h.wav"_s}));
    w.cmdStopTest->click();
    w.tmrTest_Timer();
    w.Timer2->stop();

    // Interactive: one draw for the whole run.
    f.random.push(0.9);
    f.random.push(0.0);
    f.boxes.answers = {MessageBoxes::Yes, MessageBoxes::Yes, MessageBoxes::Cancel};
    w.mnuHour_Click();
    QCOMPARE(f.takePlayed(), (QStringList{u"English\\12h.wav"_s, u"English\\oclock.wav"_s, u"English\\01h.wav"_s,
                                          u"English\\oclock.wav"_s}));
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    w.Timer2->stop();
    // The second number was left for the next announcement.
    w.cmdNowTime->click();
    QCOMPARE(f.takePlayed().value(0), u"Programer\\07h.wav"_s);
}

// Widgets need an application object, which this macro creates. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestVoiceTests)
#include "tst_voicetests.moc"
