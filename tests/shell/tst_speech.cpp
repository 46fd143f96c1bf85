// Speaking through the real main window: the "Time" button, the random language, the slot lookup and the type
// dispatch, replay, the hidden "Open" button, and the alarm panel's "Time" button.

#include "ClickLabel.h"
#include "ClipFolderLister.h"
#include "ClipPath.h"
#include "Languages.h"
#include "NirpFixture.h"
#include "TimeText.h"
#include "frmLanSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The device log of one PlayWav.
QStringList playLog(const QString &path)
{
    // One clip gives six log lines, a count replayAfterJapanese705 relies on. Every PlayWav begins
    // with its own Notify=True, so an announcement's log shows that line once more than its
    // opening sequence alone would suggest.
    return {u"Notify=True"_s, u"FileName="_s + path, u"OPEN"_s, u"PLAY"_s, u"STOP"_s, u"CLOSE"_s};
}

// Presses queued while the window thread is busy, to be delivered once it is free again, as the window system
// delivers them: clicks at the middle of a widget, or Return keys.
void queueClicks(QWidget *target, int n)
{
    // The local point lies in the target's own coordinates and the global one is mapped from it,
    // so the widget must already have its final geometry and place when the clicks are queued.
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    for (int i = 0; i < n; ++i) {
        // postEvent takes ownership of the event and deletes it after delivery, so each must be a
        // fresh heap object. Posting does not deliver: nothing reaches the target until its thread
        // runs the event loop again.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        // The button that caused the event is still the left one, but the set of buttons held is
        // now empty, as in a real release. A QPushButton counts a click only once it has seen both
        // press and release.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }
}

// Unlike queueClicks this names no button: the keys go to the given widget, here the main window,
// which decides itself what Return means.
void queueReturns(QWidget *target, int n)
{
    for (int i = 0; i < n; ++i) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }
}

} // namespace

// Qt Test calls the private slots in the order declared, and runs a test once per row of the slot
// that shares its name plus "_data". Every test builds its own NirpFixture, so window, clock,
// random numbers and device log start afresh and no test depends on another.
class TestSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timeButtonSpeaksByType_data();
    void timeButtonSpeaksByType();
    void timeButtonHiddenWhileSpeaking();
    void pressesWhileSpeakingStartNothing_data();
    void pressesWhileSpeakingStartNothing();
    void stopPressedWhileSpeakingActs_data();
    void stopPressedWhileSpeakingActs();
    void textTypedWhileSpeakingKeepsItsKeys();
    void deviceOperationsInOrder();
    void randomChoice_data();
    void randomChoice();
    void randomKeepsTypeOfLastLanguage();
    void randomAloneSpeaksFromFolderRandom();
    void lookupOrder_data();
    void lookupOrder();
    void unknownTypeSpeaksJa_data();
    void unknownTypeSpeaksJa();
    void replayAfterJapanese705();
    void deviceEventReplays();
    void openButton();
    void alarmTimeSpeaksBoxText_data();
    void alarmTimeSpeaksBoxText();
    void alarmTimeDeviceAndSlots();
    void alarmTimeNotATime_data();
    void alarmTimeNotATime();
    void alarmTimeRandom();
    void alarmTimeThUsesAlarmHalfOfDay();
    void listsLanguageFoldersAhead_data();
    void listsLanguageFoldersAhead();
    void firstPressUsesListingMadeAhead();
};

void TestSpeech::timeButtonSpeaksByType_data()
{
    // The rows fix the clip names and their order for each type. The hour is reduced to 12 hours,
    // the tens clip is named by its value and the ones clip carries an "m": 23:59 gives hour 11,
    // "50.wav" and "09m.wav".
    QTest::addColumn<QString>("type");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QStringList>("clips");
    QTest::newRow("Ja 7:05") << u"Ja"_s << QTime(7, 5, 30) << in(u"Voice"_s, {u"07h.wav"_s, u"05m.wav"_s});
    QTest::newRow("En 7:05") << u"En"_s << QTime(7, 5, 30) << in(u"Voice"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s});
    // Hour 0 is spoken as 12, and a full hour has "oclock.wav" in place of the minute clips.
    QTest::newRow("En midnight") << u"En"_s << QTime(0, 0, 30) << in(u"Voice"_s, {u"12h.wav"_s, u"oclock.wav"_s});
    // "Da" puts the minutes before the hour and the ones before the tens: 25 is 05m, then 20, then
    // the "oclock.wav" clip, then hour 07, whose file has no "h" in its name.
    QTest::newRow("Da 7:25") << u"Da"_s << QTime(7, 25, 30)
                             << in(u"Voice"_s, {u"05m.wav"_s, u"20.wav"_s, u"oclock.wav"_s, u"07.wav"_s});
    // "Ge" starts with the hour but still speaks the ones before the tens, so 59 is 09m and then
    // 50.
    QTest::newRow("Ge 23:59") << u"Ge"_s << QTime(23, 59, 30)
                              << in(u"Voice"_s, {u"11.wav"_s, u"oclock.wav"_s, u"09m.wav"_s, u"50.wav"_s});
    // "Th" takes the half of the day from lblAMPM, which the tick has just written.
    QTest::newRow("Th 19:05") << u"Th"_s << QTime(19, 5, 30) << in(u"Voice"_s, {u"07hPM.wav"_s, u"05m.wav"_s});
    // "Ta" has one clip for the whole of minute 30, where "Ja" plays "30.wav" and "00m.wav" for
    // the same time.
    QTest::newRow("Ta 12:30") << u"Ta"_s << QTime(12, 30, 30) << in(u"Voice"_s, {u"12h.wav"_s, u"30m.wav"_s});
}

void TestSpeech::timeButtonSpeaksByType()
{
    QFETCH(QString, type);
    QFETCH(QTime, time);
    QFETCH(QStringList, clips);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Prog"_s, type, u"Voice"_s}}, u"Programer"_s));
    // The tick must come before the press: it writes the labels for the new time, among them
    // lblAMPM, from which the "Th" row gets its PM.
    f.freshTickAt(time);
    w.cmdNowTime->click();
    QCOMPARE(f.device.played, clips);
    QCOMPARE(w.state().CurLangType, type);
    QCOMPARE(w.state().LangFolder, u"Voice"_s);
    // The expected text is formatted with a separate NirpState, so the comparison does not lean on
    // the window's own state.
    NirpState probe;
    QCOMPARE(w.state().TimeText, FormatTime12(probe, clockText(time)));
}

void TestSpeech::timeButtonHiddenWhileSpeaking()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    // onPlay runs once per clip while the click is still being handled, so the list holds one
    // sample per clip. The fixture's clock stands at 7:05, which in "En" is three clips: 07h, 0
    // and 05m.
    QList<bool> hidden;
    f.device.onPlay = [&](const QString &) { hidden << w.cmdNowTime->isHidden(); };
    w.cmdNowTime->click();
    QCOMPARE(hidden, (QList<bool>{true, true, true}));
    // isHidden reads the button's own hidden flag. isVisible would be no use here, as the window
    // is never shown and its children count as not visible in any case.
    QVERIFY(!w.cmdNowTime->isHidden());
}

void TestSpeech::pressesWhileSpeakingStartNothing_data()
{
    // How the announcement starts, and what is pressed while it plays: 50 clicks on a button or 50 Return keys.
    QTest::addColumn<QString>("start");
    // The start and the press vary independently, because an announcement begun by a timer must
    // swallow presses just as one begun by a button does.
    QTest::addColumn<QString>("pressed");
    QTest::newRow("Time clicked, clicks on Time") << u"click Time"_s << u"clicks on Time"_s;
    QTest::newRow("Return, Return keys") << u"Return"_s << u"Return keys"_s;
    QTest::newRow("Time clicked, Return keys") << u"click Time"_s << u"Return keys"_s;
    QTest::newRow("interval announcement, clicks on Time") << u"tick"_s << u"clicks on Time"_s;
    QTest::newRow("ringing alarm, Return keys") << u"ringing"_s << u"Return keys"_s;
    QTest::newRow("alarm panel's Time, clicks on it") << u"click alarm Time"_s << u"clicks on alarm Time"_s;
}

void TestSpeech::pressesWhileSpeakingStartNothing()
{
    QFETCH(QString, start);
    QFETCH(QString, pressed);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    // With the one-minute interval on, the tick at 7:06:00 in the "tick" row starts an
    // announcement by itself.
    w.mnu1Min->trigger();
    // The alarm panel's button speaks the text of this box and stays silent if it is not a time,
    // so the box needs a valid one.
    w.txtAlarmTime->setText(u"07:30"_s);
    w.show();
    if (start == u"click alarm Time"_s)
        w.mnuAlarmTime->trigger();
    // For the rows that press Return this button is not used; the keys go to the window.
    QPushButton *button = pressed == u"clicks on alarm Time"_s ? w.cmdAlarmTime : w.cmdNowTime;
    // std::exchange returns the old value, so the presses are queued at the first clip alone.
    // Without the flag each further clip, and the second announcement at the end, would queue
    // another 50.
    bool queued = false;
    f.device.onPlay = [&](const QString &) {
        if (std::exchange(queued, true))
            return;
        if (pressed == u"Return keys"_s)
            queueReturns(&w, 50);
        else
            queueClicks(button, 50);
    };
    // Each way of starting goes through the path the program itself uses: a real click or key, a
    // tick, or the alarm timer's handler called directly so that the test need not wait for it.
    const auto startOne = [&] {
        if (start == u"click Time"_s)
            QTest::mouseClick(w.cmdNowTime, Qt::LeftButton);
        else if (start == u"Return"_s)
            QTest::keyClick(&w, Qt::Key_Return);
        else if (start == u"tick"_s)
            f.freshTickAt(QTime(7, 6, 0));
        else if (start == u"ringing"_s)
            w.tmrAlarmInt_Timer();
        else
            QTest::mouseClick(w.cmdAlarmTime, Qt::LeftButton);
    };
    startOne();
    // The queued presses are delivered here, after the announcement has ended. The count below
    // means nothing until they have been.
    f.idle();
    // Guards against an empty success: had no clip been played, no press would have been queued
    // and the test would prove nothing.
    QVERIFY(queued);
    // The device's prefetched list grows by one entry per announcement, not per clip, so its size
    // counts announcements.
    QCOMPARE(f.device.prefetched.size(), 1);
    // The clock is ready again: the next press, after the announcement, speaks.
    if (pressed == u"Return keys"_s)
        QTest::keyClick(&w, Qt::Key_Return);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    // Lets the second announcement and anything it left in the queue finish, so that a late extra
    // one would show up in the count.
    f.idle();
    QCOMPARE(f.device.prefetched.size(), 2);
}

void TestSpeech::stopPressedWhileSpeakingActs_data()
{
    QTest::addColumn<bool>("alarm"); // the ringing alarm's "Stop", else the continuous voice test's
    QTest::newRow("ringing alarm") << true;
    QTest::newRow("continuous voice test") << false;
}

// The counterpart of pressesWhileSpeakingStartNothing: presses that would start speech are
// dropped, but a press on a "Stop" button made during speech must still take effect afterwards.
void TestSpeech::stopPressedWhileSpeakingActs()
{
    QFETCH(bool, alarm);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    w.show();
    QPushButton *stop = alarm ? w.cmdAlarmStop : w.cmdStopTest;
    bool queued = false;
    f.device.onPlay = [&](const QString &) {
        // Three clicks stand for an impatient user. The first one that acts hides the button, and
        // the others must do no harm.
        if (!std::exchange(queued, true))
            queueClicks(stop, 3);
    };
    // The handlers are called directly, one to start the ringing or the continuous test and one
    // for a first timer shot, so no real interval has to pass before something is spoken.
    if (alarm) {
        w.cmdAlarmTest_Click();
        w.tmrAlarmInt_Timer();
    } else {
        w.mnuHourCont->trigger();
        w.tmrTest_Timer();
    }
    f.idle();
    QVERIFY(queued);
    QVERIFY(stop->isHidden());
    // The alarm timer must be stopped as soon as the queue is empty, while the voice test's timer
    // is given time to stop, hence the retrying check in the other branch.
    if (alarm)
        QVERIFY(!w.tmrAlarmInt->isActive());
    else
        QTRY_VERIFY(!w.tmrTest->isActive());
    // One announcement in all: the stop took effect before the timer could start a second.
    QCOMPARE(f.device.prefetched.size(), 1);
}

void TestSpeech::textTypedWhileSpeakingKeepsItsKeys()
{
    NirpFixture f;
    // Input to the text box is a third case beside start and stop presses: keys typed during
    // speech must arrive complete and in order.
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    w.show();
    w.mnuAlarmTime->trigger();
    // The box is emptied first so that the final text can consist of the typed characters alone.
    w.txtAlarmTime->clear();
    f.device.onPlay = [&](const QString &) {
        for (const QChar c : u"7:3"_s) {
            // The key code is 0 because a line edit inserts the event's text; the character
            // travels in the last argument.
            QCoreApplication::postEvent(w.txtAlarmTime, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
            QCoreApplication::postEvent(w.txtAlarmTime, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, c));
        }
        f.device.onPlay = nullptr;
    };
    w.cmdNowTime_Click();
    f.idle();
    QCOMPARE(w.txtAlarmTime->text(), u"7:3"_s);
}

void TestSpeech::deviceOperationsInOrder()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    // Drops what start-up logged, so that the comparison covers this one announcement from its
    // first line.
    f.device.log.clear();
    w.cmdNowTime->click();
    // Wait False and Notify True once before the sequence, then each clip opened, played, stopped and closed.
    const QStringList expected = QStringList{u"Wait=False"_s, u"Notify=True"_s} + playLog(u"Japanese\\07h.wav"_s) +
                                 playLog(u"Japanese\\05m.wav"_s);
    QCOMPARE(f.device.log, expected);
}

void TestSpeech::randomChoice_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<QString>("folder");
    // Four lines: r x 2.5 rounded half to even picks 0..2, never "Random" itself.
    QTest::newRow("0") << 0.0 << u"Programer"_s;
    // 0.2 x 2.5 is exactly half way between 0 and 1 and goes to the even 0. Rounding half up would
    // give 1, "Japanese".
    QTest::newRow("0.5 rounds to 0") << 0.2 << u"Programer"_s;
    QTest::newRow("0.525 rounds to 1") << 0.21 << u"Japanese"_s;
    QTest::newRow("1.25") << 0.5 << u"Japanese"_s;
    // 0.6 x 2.5 is 1.5, the other tie, which goes up to the even 2. With the 0.2 row it tells
    // rounding to even from always rounding ties down.
    QTest::newRow("1.5 rounds to 2") << 0.6 << u"English"_s;
    QTest::newRow("just below 1") << 0.9999 << u"English"_s;
}

void TestSpeech::randomChoice()
{
    QFETCH(double, r);
    QFETCH(QString, folder);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"User00"_s));
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    // "Random" and the three enabled languages, the four lines on which the rows' arithmetic
    // rests.
    QCOMPARE(w.cmbLanguage->count(), 4);
    f.random.push(r);
    QString during;
    // The picked folder stands in LangFolder only during the announcement, so it has to be read
    // from inside a clip; afterwards "Random" is back.
    f.device.onPlay = [&](const QString &) { during = w.state().LangFolder; };
    w.cmdNowTime->click();
    QCOMPARE(during, folder);
    // value(0) yields an empty string if nothing was played, so the test fails with a message
    // instead of an assertion. The hour clip has the same name in all three languages, and just
    // the folder differs.
    QCOMPARE(f.device.played.value(0), folder + u"\\07h.wav"_s);
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    QVERIFY(w.languages().randomItem()->isChecked());
}

void TestSpeech::randomKeepsTypeOfLastLanguage()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"User00"_s));
    // 0.9 x 2.5 is 2.25, rounded to 2: "English", whose type is "En".
    f.random.push(0.9);
    w.cmdNowTime->click();
    QCOMPARE(f.takePlayed(), in(u"English"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s}));
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    // The folder goes back to "Random" but the type does not: it stays that of the language just
    // spoken until another lookup finds a slot.
    QCOMPARE(w.state().CurLangType, u"En"_s);
    // The next announcement draws again.
    f.random.push(0.0);
    w.cmdNowTime->click();
    QCOMPARE(f.takePlayed(), in(u"Programer"_s, {u"07h.wav"_s, u"05m.wav"_s}));
    QCOMPARE(w.state().CurLangType, u"Ja"_s);
}

void TestSpeech::randomAloneSpeaksFromFolderRandom()
{
    // No language enabled: the list holds "Random" alone, the pick is "Random", no slot matches, and the last
    // type stays in force.
    NirpFixture f;
    frmNirp &w = f.start();
    w.cmbLanguage->setEditText(u"English"_s); // slot 2's item still has that caption, though disabled
    // This announcement is there to put "En" in force; a type left over from it is what the second
    // one must use.
    w.cmdNowTime->click();
    QCOMPARE(w.state().CurLangType, u"En"_s);
    f.takePlayed();
    w.languages().randomItem()->trigger();
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    // With a single line in the list the number drawn makes no difference; it is pushed because a
    // draw may still take place.
    f.random.push(0.7);
    w.cmdNowTime->click();
    QCOMPARE(f.device.played, in(u"Random"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s}));
    QCOMPARE(w.state().CurLangType, u"En"_s);
    QCOMPARE(w.state().LangFolder, u"Random"_s);
}

void TestSpeech::lookupOrder_data()
{
    // Several slots share one folder name in the first rows, and the type and clip order reveal
    // which slot was found. The lookup goes by that name and in a fixed slot order, not by which
    // item the settings chose.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("typed"); // text typed into the language combo; empty: the saved choice
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("clips");
    QTest::newRow("slot 1 wins over a user slot of the same name")
        << languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}, {u"Us01"_s, u"En"_s, u"Japanese"_s}}, u"User01"_s)
        << QString() << u"Ja"_s << in(u"Japanese"_s, {u"07h.wav"_s, u"05m.wav"_s});
    // The settings choose German with type "En", yet the shared name finds Korean first, so "Da"
    // is spoken, minutes before hour.
    QTest::newRow("Korean (4) before German (3)")
        << languageSettings({{u"Germ"_s, u"En"_s, u"Shared"_s}, {u"Kore"_s, u"Da"_s, u"Shared"_s}}, u"German"_s)
        << QString() << u"Da"_s << in(u"Shared"_s, {u"05.wav"_s, u"oclock.wav"_s, u"07.wav"_s});
    QTest::newRow("Spanish before Italian before German")
        << languageSettings({{u"Germ"_s, u"Ge"_s, u"S"_s}, {u"Span"_s, u"En"_s, u"S"_s}, {u"Ital"_s, u"Da"_s, u"S"_s}},
                            u"Italian"_s)
        << QString() << u"En"_s << in(u"S"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s});
    QTest::newRow("a disabled slot's caption takes part")
        << QByteArray() << u"German"_s << u"En"_s << in(u"German"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s});
    // Nothing has been spoken since the start, so the last type is still empty, and an empty type
    // is spoken in the "Ja" order.
    QTest::newRow("case matters: no slot, last type kept")
        << QByteArray() << u"english"_s << QString() << in(u"english"_s, {u"07h.wav"_s, u"05m.wav"_s});
}

void TestSpeech::lookupOrder()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QStringList, clips);
    NirpFixture f;
    frmNirp &w = f.startWith(settings);
    // Typing replaces the language from the settings; rows that leave the text empty keep the
    // saved one.
    if (!typed.isEmpty())
        w.cmbLanguage->setEditText(typed);
    w.cmdNowTime->click();
    QCOMPARE(w.state().CurLangType, type);
    QCOMPARE(f.device.played, clips);
}

void TestSpeech::unknownTypeSpeaksJa_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("lower case") << u"ja"_s;
    QTest::newRow("upper case") << u"EN"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown code") << u"Xx"_s;
    QTest::newRow("three letters") << u"Jap"_s;
}

void TestSpeech::unknownTypeSpeaksJa()
{
    QFETCH(QString, type);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Prog"_s, u"En"_s, u"Voice"_s}}, u"Programer"_s));
    // The type is set on the loaded slot itself, so the odd values reach the dispatch just as they
    // are, whatever reading a settings file would make of them.
    w.languages().setSlotTypeText(0, type);
    // 21:47 needs all three clips: 21 - 12 = 9 gives 09h, then 40 and 07m, so a wrong order or a
    // missing tens clip would be seen.
    f.freshTickAt(QTime(21, 47, 10));
    w.cmdNowTime->click();
    // The fallback affects the clips alone: the unknown type is stored as it is and not replaced
    // by "Ja".
    QCOMPARE(w.state().CurLangType, type);
    QCOMPARE(f.device.played, in(u"Voice"_s, {u"09h.wav"_s, u"40.wav"_s, u"07m.wav"_s}));
}

void TestSpeech::replayAfterJapanese705()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    // Minute 15 fills the tens slot with "10.wav". Minute 05 has no tens in "Ja" and leaves that
    // slot alone, so the old path survives into the replay.
    f.clock.set(QTime(7, 15, 30));
    w.cmdNowTime->click();
    f.clock.set(QTime(7, 5, 30));
    w.cmdNowTime->click();
    QCOMPARE(w.state().WavPath2, u"Japanese\\10.wav"_s); // 7:05 wrote no tens clip
    f.takePlayed();
    f.device.log.clear();
    w.cmdTest_Click();
    // The hour clip, the stale tens clip of 7:15, the minute clip.
    QCOMPARE(f.device.played, in(u"Japanese"_s, {u"07h.wav"_s, u"10.wav"_s, u"05m.wav"_s}));
    QCOMPARE(f.device.log.first(), u"Notify=True"_s);
    // Replay sets Notify once and then plays three clips of six lines each, 19 in all. There is no
    // Wait=False here, unlike at the start of an announcement.
    QCOMPARE(f.device.log.size(), 1 + 3 * 6);
    // Replay writes no slot.
    QCOMPARE(w.state().WavPath1, u"Japanese\\07h.wav"_s);
    QCOMPARE(w.state().WavPath3, u"Japanese\\05m.wav"_s);
}

void TestSpeech::deviceEventReplays()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    f.onlyClipPathsOpen();
    f.clock.set(QTime(7, 5, 30));
    w.cmdNowTime->click();
    f.takePlayed();
    f.device.log.clear();
    // The device's own event leads to the same replay as the "Test" handler, with no new look at
    // the clock.
    f.device.raiseDone(1);
    // The same three calls as "Test"; WavPath2 was never written.
    QCOMPARE(f.device.played, in(u"Japanese"_s, {u"07h.wav"_s, u"05m.wav"_s}));
}

void TestSpeech::openButton()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    w.cmdNowTime->click();
    const NirpState before = w.state();
    // The name left by the last clip of the announcement; a cancelled dialog must not disturb it.
    const QString fileBefore = f.device.fileName();
    f.device.log.clear();
    f.takePlayed();

    f.files.answer.clear(); // cancelled
    w.cmdOpen_Click();
    QCOMPARE(f.files.lastFilters, (QStringList{u"WAV file(*.wav)"_s, u"すべて (*.*)"_s}));
    QCOMPARE(f.files.lastSelectedFilter, u"すべて (*.*)"_s);
    QCOMPARE(f.device.fileName(), fileBefore);
    QVERIFY(f.device.log.isEmpty());

    f.files.answer = u"/tmp/chime.wav"_s;
    w.cmdOpen_Click();
    QCOMPARE(f.device.fileName(), u"/tmp/chime.wav"_s);
    // Choosing a file sets the device's file name and does no more: it is neither opened nor
    // played.
    QCOMPARE(f.device.log, QStringList{u"FileName=/tmp/chime.wav"_s});
    QVERIFY(f.device.played.isEmpty());
    // The slots keep the last announcement, so a later replay still speaks that and not the chosen
    // file.
    QCOMPARE(w.state().WavPath1, before.WavPath1);
    QCOMPARE(w.state().WavPath2, before.WavPath2);
    QCOMPARE(w.state().WavPath3, before.WavPath3);
    QCOMPARE(w.state().TimeText, before.TimeText);
    QCOMPARE(w.state().LangFolder, before.LangFolder);
}

void TestSpeech::alarmTimeSpeaksBoxText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("clips");
    // The hour may have one digit or two; both spellings of 7:05 must give the same clips.
    const QStringList en705 = in(u"Voice"_s, {u"07h.wav"_s, u"0.wav"_s, u"05m.wav"_s});
    QTest::newRow("En 7:05") << u"En"_s << u"7:05"_s << en705;
    QTest::newRow("En 07:05") << u"En"_s << u"07:05"_s << en705;
    // Minute 30 plays "30.wav" and then "00m.wav": outside the full hour the ones clip is spoken
    // even when the digit is 0.
    QTest::newRow("En 07:30") << u"En"_s << u"07:30"_s << in(u"Voice"_s, {u"07h.wav"_s, u"30.wav"_s, u"00m.wav"_s});
    QTest::newRow("En 00:00 is hour 12") << u"En"_s << u"00:00"_s << in(u"Voice"_s, {u"12h.wav"_s, u"oclock.wav"_s});
    QTest::newRow("En 18:45") << u"En"_s << u"18:45"_s << in(u"Voice"_s, {u"06h.wav"_s, u"40.wav"_s, u"05m.wav"_s});
    QTest::newRow("Ge 18:45") << u"Ge"_s << u"18:45"_s
                              << in(u"Voice"_s, {u"06.wav"_s, u"oclock.wav"_s, u"05m.wav"_s, u"40.wav"_s});
    QTest::newRow("Ja 12:30") << u"Ja"_s << u"12:30"_s << in(u"Voice"_s, {u"12h.wav"_s, u"30.wav"_s, u"00m.wav"_s});
}

void TestSpeech::alarmTimeSpeaksBoxText()
{
    QFETCH(QString, type);
    QFETCH(QString, box);
    QFETCH(QStringList, clips);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Prog"_s, type, u"Voice"_s}}, u"Programer"_s));
    // The box and its button belong to the alarm panel, so it is opened first; opening it also
    // stops the clock's tick, as checked below.
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(box);
    QList<bool> hidden;
    f.device.onPlay = [&](const QString &) { hidden << w.cmdAlarmTime->isHidden(); };
    w.cmdAlarmTime->click();
    QCOMPARE(f.device.played, clips);
    // One sample per clip, all of them hidden. The length matters as well, since it shows that
    // onPlay ran for each clip.
    QCOMPARE(hidden, QList<bool>(clips.size(), true));
    QVERIFY(!w.cmdAlarmTime->isHidden());
    // The panel stays open, the tick stopped, and the alarm untouched.
    QVERIFY(!w.fraAlarmSet->isHidden());
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(!w.mnuAlarmOn->isChecked());
    QCOMPARE(w.lblAlarmTime->text(), u"alarm OFF"_s);
    QVERIFY(w.state().AlarmTime.isEmpty());
    QVERIFY(!w.tmrAlarmInt->isActive());
    QCOMPARE(w.txtAlarmTime->text(), box);
}

void TestSpeech::alarmTimeDeviceAndSlots()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    // A confirmed alarm of 06:10; the box then says 7:05, which is what is spoken.
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"06:10"_s);
    // OK stores 06:10 as the alarm. The panel is then opened again and the box changed without a
    // second OK, so stored alarm and box text differ.
    w.cmdAlrmOK->click();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"7:05"_s);
    f.device.log.clear();
    w.cmdAlarmTime->click();
    // Compared with the main "Time" button there is one more Notify=True before the first clip.
    const QStringList expected = QStringList{u"Wait=False"_s, u"Notify=True"_s, u"Notify=True"_s} +
                                 playLog(u"English\\07h.wav"_s) + playLog(u"English\\0.wav"_s) +
                                 playLog(u"English\\05m.wav"_s);
    QCOMPARE(f.device.log, expected);
    // The box has no seconds, so they are filled in as 00. The spoken time replaces the clock's
    // text in the state, while AlarmTime keeps what OK stored.
    QCOMPARE(w.state().TimeText, u"AM 07:05:00"_s);
    QCOMPARE(w.state().Hour24, qint16(7));
    QCOMPARE(w.state().AlarmTime, u"06:10"_s);
    // "En" at minute 05 writes no tens slot: it keeps the preset folder\[t]0.wav.
    QCOMPARE(w.state().WavPath1, u"English\\07h.wav"_s);
    QCOMPARE(w.state().WavPath2, u"English\\00.wav"_s);
    QCOMPARE(w.state().WavPath3, u"English\\05m.wav"_s);
}

void TestSpeech::alarmTimeNotATime_data()
{
    QTest::addColumn<QString>("box");
    // Together the rows mark the limits of what counts as a time: an hour from 0 to 23, a minute
    // of exactly two digits, and nothing after it.
    QTest::newRow("design text") << u"Text1"_s;
    QTest::newRow("one-digit minute") << u"7:5"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("hour 24") << u"24:00"_s;
    QTest::newRow("with seconds") << u"07:05:00"_s;
}

void TestSpeech::alarmTimeNotATime()
{
    QFETCH(QString, box);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    // An evening time is spoken first so that all the time fields hold real values; a rejected
    // text that cleared or half wrote them would then be noticed.
    f.freshTickAt(QTime(19, 6, 2));
    w.cmdNowTime->click();
    f.takePlayed();
    // Taken as a copy after the announcement, to be compared field by field once the press has
    // been refused.
    const NirpState before = w.state();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(box);
    w.cmdAlarmTime->click();
    QVERIFY(f.device.played.isEmpty());
    QCOMPARE(w.state().TimeText, before.TimeText);
    QCOMPARE(w.state().HourText, before.HourText);
    QCOMPARE(w.state().MinTens, before.MinTens);
    QCOMPARE(w.state().MinOnes, before.MinOnes);
    QCOMPARE(w.state().Hour24, before.Hour24);
    QCOMPARE(w.state().Hour12, before.Hour12);
    QCOMPARE(w.state().WavPath1, before.WavPath1);
    QCOMPARE(w.state().WavPath2, before.WavPath2);
    QCOMPARE(w.state().WavPath3, before.WavPath3);
    QCOMPARE(w.state().LangFolder, before.LangFolder);
    QVERIFY(!w.cmdAlarmTime->isHidden());
    QVERIFY(!w.fraAlarmSet->isHidden());
}

void TestSpeech::alarmTimeRandom()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"User00"_s));
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"07:30"_s);
    // 0.6 x 2.5 is 1.5, rounded to the even 2, "English": the alarm panel draws by the same rule
    // as the main button.
    f.random.push(0.6);
    w.cmdAlarmTime->click();
    QCOMPARE(f.device.played, in(u"English"_s, {u"07h.wav"_s, u"30.wav"_s, u"00m.wav"_s}));
    QCOMPARE(w.state().LangFolder, u"Random"_s);
    QCOMPARE(w.state().CurLangType, u"En"_s);
}

void TestSpeech::alarmTimeThUsesAlarmHalfOfDay()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Us03"_s, u"Th"_s, u"Thai"_s}}, u"User03"_s));
    // Leaves AM in the label, the opposite of what 18:45 needs, so speech that took its half of
    // the day from the label would be caught.
    f.freshTickAt(QTime(7, 0, 5));
    QCOMPARE(w.lblAMPM->text(), u"AM"_s);
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"18:45"_s);
    w.cmdAlarmTime->click();
    QCOMPARE(f.takePlayed(), in(u"Thai"_s, {u"06hPM.wav"_s, u"40.wav"_s, u"05m.wav"_s}));
    QCOMPARE(w.lblAMPM->text(), u"AM"_s); // the caption is not written
    w.txtAlarmTime->setText(u"0:00"_s);
    w.cmdAlarmTime->click();
    // Midnight becomes hour 12 with AM, and on the full hour "Th" adds no further clip.
    QCOMPARE(f.takePlayed(), in(u"Thai"_s, {u"12hAM.wav"_s}));
}

// Once the window is on the screen, the current language's folder is listed ahead (Random's: all of its
// languages'), and anew when the language changes.
void TestSpeech::listsLanguageFoldersAhead_data()
{
    // Each row gives the saved language, a change made after start-up and the folders expected
    // then. The change is a word for the control and a language name, split at the space; an empty
    // one changes nothing.
    QTest::addColumn<QString>("language"); // the settings file's
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("folders");
    const QStringList all{u"Programer"_s, u"Japanese"_s, u"English"_s};
    QTest::newRow("settings' language") << u"English"_s << QString() << QStringList{u"English"_s};
    QTest::newRow("settings' Random") << u"User00"_s << QString() << all;
    QTest::newRow("menu") << u"English"_s << u"menu Japanese"_s << QStringList{u"Japanese"_s};
    QTest::newRow("menu, Random") << u"English"_s << u"menu Random"_s << all;
    QTest::newRow("Language box") << u"English"_s << u"box Programer"_s << QStringList{u"Programer"_s};
    QTest::newRow("Random, a language unchecked")
        << u"User00"_s << u"dialog Japanese"_s << QStringList{u"Programer"_s, u"English"_s};
}

void TestSpeech::listsLanguageFoldersAhead()
{
    QFETCH(QString, language);
    QFETCH(QString, change);
    QFETCH(QStringList, folders);
    NirpFixture f;
    // The folders are made under the working directory before the window starts, so that there is
    // something to list.
    for (const SlotOn &slot : threeLanguages)
        QVERIFY(QDir().mkdir(slot.folder));
    frmNirp &w = f.startWith(languageSettings(threeLanguages, language));
    // The listings are made on the lister's thread and the probe writes to the list from there, so
    // both sides must lock. Mutex and list are declared before the scope guard and so outlive the
    // thread that it ends.
    std::mutex mutex;
    QStringList listed; // guarded by mutex
    setClipFolderListingProbe([&](const QString &folder) {
        const std::lock_guard lock(mutex);
        listed << folder;
    });
    // The window's lister goes first, its thread with it, then the probe.
    const auto unprobe = qScopeGuard([&] {
        f.w.reset();
        setClipFolderListingProbe(nullptr);
    });
    showClockWindow(w);
    // Waits for the list made for the saved language, so that the change below really replaces an
    // earlier one.
    QTRY_VERIFY(!w.folderLister().keptListed().isEmpty());
    const QString what = change.section(u' ', 0, 0);
    const QString folder = change.section(u' ', 1);
    if (what == u"menu"_s) {
        // -1 stands for the "Random" item; the others are addressed by slot number.
        w.languages().clickLanguageItem(folder == u"Random"_s ? -1 : w.languages().lookupSpeakSlot(folder));
    } else if (what == u"box"_s) {
        w.cmbLanguage->setEditText(folder);
    } else if (what == u"dialog"_s) {
        // Follows the dialog's whole path: open, uncheck, OK. The language stays "Random", but the
        // set of folders behind it shrinks.
        w.languages().mnuLangSet_Click();
        w.languages().dialog()->chkLangSet[size_t(w.languages().lookupSpeakSlot(folder))]->setChecked(false);
        w.languages().cmdOK_Click();
    }
    // The list of wanted folders must be right at once after the change, order included. The
    // listing itself takes place on the other thread, which is why the loop below waits.
    QCOMPARE(w.folderLister().keptListed(), folders);
    const auto wasListed = [&](const QString &wanted) {
        const std::lock_guard lock(mutex);
        return listed.contains(wanted);
    };
    for (const QString &wanted : std::as_const(folders))
        QTRY_VERIFY2(wasListed(wanted), qPrintable(wanted));
}

// The first press after start-up finds its clips, named in another letter case, through the listings made ahead:
// it lists no folder itself; nor does a press after the folder changed, once a tick has seen the change.
void TestSpeech::firstPressUsesListingMadeAhead()
{
    // The files have capital names while the announcement asks for "07h.wav" and the like, so a
    // clip can be found only by comparing with a folder's contents.
    NirpFixture f;
    QVERIFY(QDir().mkdir(u"English"_s));
    for (const QString &name : {u"07H.WAV"_s, u"0.WAV"_s, u"05M.WAV"_s}) {
        QFile clip(u"English/"_s + name);
        QVERIFY(clip.open(QIODevice::WriteOnly));
    }
    // Settings are written before the pause, since they too change the working folder; writing
    // them later would make it look freshly changed.
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    // A voice folder and a working folder left alone, as they mostly are: only then are listings kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(ClipFolderQuietMs + 200));
    frmNirp &w = f.start();
    // The spy must exist before the window is shown, or the signal for the first listing could be
    // missed.
    QSignalSpy listed(&w.folderLister(), &ClipFolderLister::listed);
    showClockWindow(w);
    QVERIFY(listed.wait());
    QStringList found;
    // Resolves each path during playback, when the listing must already be at hand, and records
    // the file's real name on disk.
    f.device.onPlay = [&](const QString &path) { found << resolveClipFile(path); };
    // Read after the listing made ahead has finished, so the difference covers the press and
    // nothing before it.
    int before = clipFolderListings();
    w.cmdNowTime->click();
    QCOMPARE(found, (QStringList{u"English/07H.WAV"_s, u"English/0.WAV"_s, u"English/05M.WAV"_s}));
    QCOMPARE(clipFolderListings() - before, 0);

    // The folder changes: a tick once it has been left alone lists it again, and the next press lists nothing.
    QVERIFY(QFile::rename(u"English/07H.WAV"_s, u"English/07h.Wav"_s));
    const auto ticked = [&] {
        f.freshTickAt(QTime(7, 5, 31));
        return listed.size();
    };
    // The condition does work of its own: each retry sends one more tick until the folder has been
    // quiet long enough to be listed again. 2 is the first listing plus this one; the limit of
    // three quiet periods leaves room for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(ticked() == 2, 3 * ClipFolderQuietMs);
    found.clear();
    before = clipFolderListings();
    w.cmdNowTime->click();
    QCOMPARE(found, (QStringList{u"English/07h.Wav"_s, u"English/0.WAV"_s, u"English/05M.WAV"_s}));
    QCOMPARE(clipFolderListings() - before, 0);
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
