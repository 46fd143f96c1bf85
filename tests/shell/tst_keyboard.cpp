// The clock by keyboard alone: keys go to the control that has the focus (or to the open menu), as they do from
// the keyboard, and every function of the menus, the alarm panel, the Language Setting dialog and the ringing
// alarm is reached and performed.

#include "ClickLabel.h"
#include "Languages.h"
#include "NirpFixture.h"
#include "frmLanSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where a key goes: the open menu, else the focused control of the active window.
QWidget *keyTarget(QWidget *window)
{
    // The popup is asked for first because QTest::keyClick delivers straight to the widget it is
    // given. While a menu is open, the window underneath still has its focus widget, and a key
    // sent there would bypass the menu.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    // The active window may be another one than the window passed in, such as the language dialog
    // opened from the main window; its focused control then wins.
    if (QWidget *active = QApplication::activeWindow(); active && active->focusWidget())
        return active->focusWidget();
    // With no usable active window the passed window's own focus decides, and the window itself is
    // the last resort, so the result is null only if the caller passes null.
    return window->focusWidget() ? window->focusWidget() : window;
}

// The target is looked up anew at each press, because the press before may have opened a menu,
// moved the focus or closed a window.
void key(QWidget *window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(window), k, mods);
}

// Goes through key() for each press instead of keeping one target, so a run of Tabs follows the
// focus from control to control. A count of 0 presses nothing, which the menu paths rely on for a
// first item.
void keys(QWidget *window, Qt::Key k, int times)
{
    for (int i = 0; i < times; ++i)
        key(window, k);
}

// Returns false if the window does not become active in time. Callers wrap it in QVERIFY, since
// focus checks mean little in an inactive window.
bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A menu item by keys: the menu's mnemonic, Down to the item, Right into a submenu and Down to its item.
struct MenuPath
{
    Qt::Key mnemonic;
    // Counted from the first item, which is already current when a menu is opened by keys.
    // Separators take no press: in the File menu "Info." is 2 and "End(Save Setting)" is 3,
    // although a separator lies between them.
    int down;
    int subDown; // -1: the item itself
    // The object name of the QAction expected at the end of the path. It serves for lookup and as
    // the row's name; the key presses do not use it.
    const char *item;
};

// For {Key_S, 2, 1, "mnuHourCont"} this presses Alt+S, Down twice to "Test", Right into the
// submenu, Down once to "Hour(Cont)", then Return. Nothing here checks where the path ended; that
// is left to the caller.
void pressMenuPath(QWidget *window, const MenuPath &p)
{
    key(window, p.mnemonic, Qt::AltModifier);
    keys(window, Qt::Key_Down, p.down);
    // 0 still needs the Right key, to enter the submenu on its first item; only -1 leaves the step
    // out.
    if (p.subDown >= 0) {
        key(window, Qt::Key_Right);
        keys(window, Qt::Key_Down, p.subDown);
    }
    key(window, Qt::Key_Return);
}

} // namespace

// Lets QTest keep a MenuPath in a data column and fetch it again. The macro has to stand outside
// the unnamed namespace and before the first use as a column type.
Q_DECLARE_METATYPE(MenuPath)

class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs a slot with the one of the same name ending in _data: that one fills the rows,
    // and the test then runs once for each row with a fixture of its own.
    void tabGoesInReadingOrder_data();
    void tabGoesInReadingOrder();
    void menusOpenFromAnyControl_data();
    void menusOpenFromAnyControl();
    void everyMenuItemByKeys_data();
    void everyMenuItemByKeys();
    void alarmPanelByKeys_data();
    void alarmPanelByKeys();
    void tabStaysInsideTheOpenPanel();
    void labelsArePressedByKeys_data();
    void labelsArePressedByKeys();
    void ringingStopsByKeys_data();
    void ringingStopsByKeys();
    void ringingOverTheOpenPanel();
    void voiceTestStopsByKeys();
    void languageSettingByKeys_data();
    void languageSettingByKeys();
    void analogFaceByKeys();
};

void TestKeyboard::tabGoesInReadingOrder_data()
{
    QTest::addColumn<bool>("analog");
    QTest::newRow("digital") << false;
    QTest::newRow("analog") << true;
}

// Top to bottom, left to right, and round again; only the controls shown.
void TestKeyboard::tabGoesInReadingOrder()
{
    QFETCH(bool, analog);
    NirpFixture f;
    frmNirp &w = f.start();
    if (analog)
        w.mnuAnalog_Click();
    QVERIFY(activate(&w));
    QList<QWidget *> expected{w.lblAlarmTime,    w.cmbLanguage, w.cmdNowTime, w.cmbTimeInt,
                              w.lblTimeSchedule, w.Combo1[0],   w.Combo1[1]};
    if (analog)
        expected.prepend(w.Picture1);
    // The first control is repeated at the end so that the comparison also proves the wrap-around:
    // seven digital controls make eight entries.
    expected.append(expected.first());
    expected.first()->setFocus(Qt::TabFocusReason);
    // The starting entry is read from the window, not assumed, so a control that refused the focus
    // shows up as a mismatch.
    QList<QWidget *> order{w.focusWidget()};
    // Starts at 1 because the starting control is already recorded; eight expected entries take
    // seven Tabs.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        key(&w, Qt::Key_Tab);
        order << w.focusWidget();
    }
    QCOMPARE(order, expected);
}

void TestKeyboard::menusOpenFromAnyControl_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("mnemonic");
    QTest::addColumn<QString>("menu");
    // Four controls by three menus give twelve rows. Combo boxes are among them because they
    // handle typed letters themselves and could swallow the mnemonic.
    for (const char *focused : {"cmdNowTime", "cmbLanguage", "cmbTimeInt", "Combo1_0"}) {
        QTest::addRow("Alt+F in %s", focused) << QString::fromLatin1(focused) << int(Qt::Key_F) << u"mnuFile"_s;
        QTest::addRow("Alt+L in %s", focused) << QString::fromLatin1(focused) << int(Qt::Key_L) << u"mnuLanguage"_s;
        QTest::addRow("Alt+S in %s", focused) << QString::fromLatin1(focused) << int(Qt::Key_S) << u"mnuSetting"_s;
    }
}

void TestKeyboard::menusOpenFromAnyControl()
{
    QFETCH(QString, focused);
    QFETCH(int, mnemonic);
    QFETCH(QString, menu);
    NirpFixture f;
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    auto *control = w.findChild<QWidget *>(focused);
    control->setFocus();
    QCOMPARE(w.focusWidget(), control);
    // Taken before the key press, so that a letter landing in the language box would show as a
    // difference afterwards.
    const QString text = w.cmbLanguage->currentText();
    key(&w, Qt::Key(mnemonic), Qt::AltModifier);
    QVERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    // The key opened the menu and typed nothing.
    QCOMPARE(w.cmbLanguage->currentText(), text);
    QCOMPARE(w.state().LangFolder, u"English"_s);
    // The first Escape closes the menu but leaves the menu bar in keyboard mode; the second leaves
    // that mode too.
    key(&w, Qt::Key_Escape);
    key(&w, Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestKeyboard::everyMenuItemByKeys_data()
{
    QTest::addColumn<MenuPath>("path");
    // The item's name doubles as the row name, so a failure tells which menu item was not reached.
    const auto row = [](const MenuPath &p) { QTest::newRow(p.item) << p; };
    row({Qt::Key_F, 0, -1, "mnuLangSet"});
    row({Qt::Key_F, 1, -1, "mnuSaveSet"});
    row({Qt::Key_F, 2, -1, "mnuInfo"});
    row({Qt::Key_F, 3, -1, "mnuEndSaveSet"});
    row({Qt::Key_F, 4, -1, "mnuEnd"});
    row({Qt::Key_L, 0, -1, "mnuProgramer"});
    row({Qt::Key_L, 1, -1, "mnuJapanese"});
    row({Qt::Key_L, 2, -1, "mnuEnglish"});
    row({Qt::Key_L, 3, -1, "mnuUser00"});
    const char *intervals[] = {"mnuNothing", "mnu0Min",  "mnu1Min",  "mnu2Min",
                               "mnu5Min",    "mnu10Min", "mnu15Min", "mnu30Min"};
    // The position in the list is the number of Downs in the submenu: "mnuNothing" needs none,
    // "mnu30Min" seven. The list must therefore keep the order of the menu.
    for (int i = 0; i < 8; ++i)
        row({Qt::Key_S, 0, i, intervals[i]});
    row({Qt::Key_S, 1, 0, "mnuAlarmOn"});
    row({Qt::Key_S, 1, 1, "mnuAlarmTime"});
    row({Qt::Key_S, 2, 0, "mnuHour"});
    row({Qt::Key_S, 2, 1, "mnuHourCont"});
    row({Qt::Key_S, 2, 2, "mnuMin"});
    row({Qt::Key_S, 2, 3, "mnuMinCont"});
    row({Qt::Key_S, 3, 0, "mnuAnalog"});
    row({Qt::Key_S, 3, 1, "mnuDigital"});
}

void TestKeyboard::everyMenuItemByKeys()
{
    QFETCH(MenuPath, path);
    NirpFixture f;
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    // The voice tests ask after each step; the first answer ends them.
    f.boxes.answers = {MessageBoxes::Cancel};
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    auto *item = w.findChild<QAction *>(QString::fromLatin1(path.item));
    QVERIFY(item);
    // Spying on the named action catches a path that ends on a neighbouring item, which would
    // close the menu just as well.
    QSignalSpy triggered(item, &QAction::triggered);
    pressMenuPath(&w, path);
    QCOMPARE(triggered.count(), 1);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // A path that opened the dialog would otherwise leave it showing when the row ends.
    if (w.languages().dialogMade())
        w.languages().dialog()->hide();
}

void TestKeyboard::alarmPanelByKeys_data()
{
    QTest::addColumn<bool>("confirm"); // Return (O.K.), else Escape ("Cencel")
    QTest::newRow("Return confirms") << true;
    QTest::newRow("Escape cancels") << false;
}

void TestKeyboard::alarmPanelByKeys()
{
    QFETCH(bool, confirm);
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    // The focus before the panel opens, which the last check expects to find again.
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
    pressMenuPath(&w, {Qt::Key_S, 1, 1, "mnuAlarmTime"});
    QVERIFY(!w.fraAlarmSet->isHidden());
    // The clock's tick rests while the panel is open and has to run again after either way out.
    QVERIFY(!w.Timer2->isActive());
    // The time field has the focus, its text chosen: typing replaces it.
    QCOMPARE(w.focusWidget(), w.txtAlarmTime);
    // The target is found once for the whole text, which is fine here because typing does not move
    // the focus.
    QTest::keyClicks(keyTarget(&w), u"7:30"_s);
    QCOMPARE(w.txtAlarmTime->text(), u"7:30"_s);
    key(&w, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), w.chkAlarmOn);
    key(&w, Qt::Key_Space);
    QVERIFY(w.chkAlarmOn->isChecked());
    key(&w, confirm ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(w.fraAlarmSet->isHidden());
    QVERIFY(w.Timer2->isActive());
    // Nothing was spoken: Return in the panel is O.K., not "Time".
    QVERIFY(f.takePlayed().isEmpty());
    if (confirm) {
        // The caption pads the hour, "7:30" to "07:30", while the field keeps the text as typed.
        QCOMPARE(w.lblAlarmTime->text(), u"alarm 07:30"_s);
        QVERIFY(w.mnuAlarmOn->isChecked());
        QCOMPARE(w.txtAlarmTime->text(), u"7:30"_s);
    } else {
        // Cancelling must undo what was already entered: the typed text is emptied and the box
        // ticked by Space is clear again.
        QCOMPARE(w.lblAlarmTime->text(), u"alarm OFF"_s);
        QVERIFY(!w.mnuAlarmOn->isChecked());
        QCOMPARE(w.txtAlarmTime->text(), QString());
        QVERIFY(!w.chkAlarmOn->isChecked());
    }
    // The focus is back where it was.
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
}

void TestKeyboard::tabStaysInsideTheOpenPanel()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    w.mnuAlarmTime_Click();
    QList<QWidget *> visited;
    // Ten Tabs are two rounds of the five controls. The focus is noted before each Tab, so the
    // first entry is where the panel put it on opening.
    for (int i = 0; i < 10; ++i) {
        visited << w.focusWidget();
        key(&w, Qt::Key_Tab);
    }
    // Checked before the order, so that a Tab escaping from the panel is reported with the name of
    // the control it reached.
    for (QWidget *v : visited)
        QVERIFY2(w.fraAlarmSet->isAncestorOf(v), qPrintable(v->objectName()));
    // The five controls of the panel, then round again; Shift+Tab goes back.
    QCOMPARE(visited.mid(0, 5),
             (QList<QWidget *>{w.txtAlarmTime, w.chkAlarmOn, w.cmdAlrmOK, w.cmdAlarmCancel, w.cmdAlarmTime}));
    QCOMPARE(visited.mid(5, 5), visited.mid(0, 5));
    // The tenth Tab came back to the time field, so one step back must wrap to the panel's last
    // control.
    key(&w, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w.focusWidget(), w.cmdAlarmTime);
    // Return on a button of the panel presses that button: "Time" speaks the alarm time, the panel stays.
    QSignalSpy spoken(w.cmdAlarmTime, &QPushButton::clicked);
    key(&w, Qt::Key_Return);
    QCOMPARE(spoken.count(), 1);
    QVERIFY(!w.fraAlarmSet->isHidden());
    // From the panel's "Time" button three Tabs pass the time field and the check box and arrive
    // at O.K.
    key(&w, Qt::Key_Tab);
    key(&w, Qt::Key_Tab);
    key(&w, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), w.cmdAlrmOK);
    key(&w, Qt::Key_Space);
    QVERIFY(w.fraAlarmSet->isHidden());
    // After the panel every control takes the focus again.
    QCOMPARE(w.cmbLanguage->focusPolicy(), Qt::StrongFocus);
}

void TestKeyboard::labelsArePressedByKeys_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("press");
    for (const char *label : {"lblAlarmTime", "lblTimeSchedule"}) {
        QTest::addRow("%s by Space", label) << QString::fromLatin1(label) << int(Qt::Key_Space);
        QTest::addRow("%s by Return", label) << QString::fromLatin1(label) << int(Qt::Key_Return);
    }
}

void TestKeyboard::labelsArePressedByKeys()
{
    QFETCH(QString, label);
    QFETCH(int, press);
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    auto *target = w.findChild<ClickLabel *>(label);
    // Reached by Tab from "Time".
    int tabs = 0;
    // The limit of 20 turns a label that Tab cannot reach into a failed comparison instead of an
    // endless loop.
    while (w.focusWidget() != target && tabs < 20) {
        key(&w, Qt::Key_Tab);
        ++tabs;
    }
    QCOMPARE(w.focusWidget(), target);
    QSignalSpy clicked(target, &ClickLabel::clicked);
    key(&w, Qt::Key(press));
    QCOMPARE(clicked.count(), 1);
    // Return in the main window normally presses "Time", as a plain Return there speaks the time;
    // on a label it must not do so as well.
    QVERIFY(f.takePlayed().isEmpty());
    if (target == w.lblAlarmTime) {
        QVERIFY(!w.fraAlarmSet->isHidden());
        QCOMPARE(w.focusWidget(), w.txtAlarmTime);
        key(&w, Qt::Key_Escape);
        QVERIFY(w.fraAlarmSet->isHidden());
        // The panel gives the focus back to the label that opened it, not to a fixed control.
        QCOMPARE(w.focusWidget(), w.lblAlarmTime);
    } else {
        // The schedule starts as "  Start  End". One press switches it to " All Day" and the
        // second switches it back.
        QCOMPARE(w.lblTimeSchedule->text(), u" All Day"_s);
        key(&w, Qt::Key(press));
        QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    }
}

void TestKeyboard::ringingStopsByKeys_data()
{
    QTest::addColumn<int>("press");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestKeyboard::ringingStopsByKeys()
{
    QFETCH(int, press);
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    // Deliberately not "Time", which has the focus from the start: only another control can show
    // that the focus is remembered and not merely reset.
    w.cmbTimeInt->setFocus();
    w.cmdAlarmTest_Click();
    QCOMPARE(w.focusWidget(), w.cmdAlarmStop);
    // Tab finds nothing else: Stop covers every control.
    key(&w, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), w.cmdAlarmStop);
    key(&w, Qt::Key(press));
    QVERIFY(w.cmdAlarmStop->isHidden());
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(f.takePlayed().isEmpty());
    QCOMPARE(w.focusWidget(), w.cmbTimeInt);
}

void TestKeyboard::ringingOverTheOpenPanel()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    w.mnuAlarmTime_Click();
    // Moves off the time field, where the panel puts the focus itself, so that the later check
    // proves the exact control is restored.
    key(&w, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), w.chkAlarmOn);
    w.cmdAlarmTest_Click();
    QCOMPARE(w.focusWidget(), w.cmdAlarmStop);
    key(&w, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), w.cmdAlarmStop);
    key(&w, Qt::Key_Escape);
    QVERIFY(w.cmdAlarmStop->isHidden());
    // Back in the panel, which Escape had not reached.
    QVERIFY(!w.fraAlarmSet->isHidden());
    QCOMPARE(w.focusWidget(), w.chkAlarmOn);
    // Escape closes one layer at a time: the first stopped the ringing, this one cancels the
    // panel. The focus from before the panel has to survive both.
    key(&w, Qt::Key_Escape);
    QVERIFY(w.fraAlarmSet->isHidden());
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
}

void TestKeyboard::voiceTestStopsByKeys()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    pressMenuPath(&w, {Qt::Key_S, 2, 1, "mnuHourCont"});
    QVERIFY(!w.cmdStopTest->isHidden());
    QCOMPARE(w.focusWidget(), w.cmdStopTest);
    key(&w, Qt::Key_Return);
    // "Stop" hides at once, so this is checked directly; the test itself winds up later in the
    // event loop, hence the waiting check that follows.
    QVERIFY(w.cmdStopTest->isHidden());
    // The test ends at its next step and "Time" shows again, with the focus.
    QTRY_VERIFY(!w.cmdNowTime->isHidden());
    QCOMPARE(w.focusWidget(), w.cmdNowTime);
}

void TestKeyboard::languageSettingByKeys_data()
{
    // Partly a key and partly a marker: Key_Cancel is never pressed but selects the branch that
    // walks to the Cancel button and presses Return there. Key_C is pressed together with Alt.
    QTest::addColumn<int>("finish"); // how the dialog is left
    QTest::addColumn<bool>("applied");
    QTest::newRow("O.K. by Space") << int(Qt::Key_Space) << true;
    QTest::newRow("O.K. by Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Cancel by Return") << int(Qt::Key_Cancel) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("Alt+C") << int(Qt::Key_C) << false;
}

void TestKeyboard::languageSettingByKeys()
{
    QFETCH(int, finish);
    QFETCH(bool, applied);
    NirpFixture f;
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    pressMenuPath(&w, {Qt::Key_F, 0, -1, "mnuLangSet"});
    frmLanSet *d = w.languages().dialog();
    QVERIFY(d->isVisible());
    // The dialog is the active window once the menu has closed.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(activate(d));
    QTRY_COMPARE(QApplication::activeWindow(), d);
    // Row by row: check box, folder box, type box; then O.K. and Cancel.
    QCOMPARE(d->focusWidget(), d->chkLangSet[0]);
    QList<QWidget *> order;
    // Three controls per slot and two buttons make the full round, so the last Tab must lead back
    // to the first check box, as checked below.
    for (int i = 0; i < 3 * SlotCount + 2; ++i) {
        order << d->focusWidget();
        key(d, Qt::Key_Tab);
    }
    // Slot i takes places 3i to 3i + 2; slot 3, edited below, has 9, 10 and 11.
    for (int i = 0; i < SlotCount; ++i) {
        QCOMPARE(order[3 * i], d->chkLangSet[size_t(i)]);
        QCOMPARE(order[3 * i + 1], d->txtLanFolder[size_t(i)]);
        QCOMPARE(order[3 * i + 2], d->Combo1[size_t(i)]);
    }
    QCOMPARE(order[3 * SlotCount], d->cmdOK);
    QCOMPARE(order[3 * SlotCount + 1], d->cmdCancel);
    QCOMPARE(d->focusWidget(), d->chkLangSet[0]);

    // Slot 3 (German) enabled, its folder and type typed.
    keys(d, Qt::Key_Tab, 9);
    QCOMPARE(d->focusWidget(), d->chkLangSet[3]);
    key(d, Qt::Key_Space);
    QVERIFY(d->chkLangSet[3]->isChecked());
    key(d, Qt::Key_Tab);
    // Selects the text already in the folder box, so that the typing replaces it instead of adding
    // to it.
    key(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keyTarget(d), u"Deutsch"_s);
    key(d, Qt::Key_Tab);
    key(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keyTarget(d), u"Ge"_s);
    // The typed type can be read from the language table before O.K.; the menu item is compared
    // only after the dialog has closed.
    QCOMPARE(w.languages().slotTypeText(3), u"Ge"_s);
    // Return in a box does not commit the table.
    key(d, Qt::Key_Return);
    QVERIFY(d->isVisible());

    if (finish == Qt::Key_Space || finish == Qt::Key_Return) {
        // The focus is in slot 3's type box, place 11. Eleven steps back reach place 0, the
        // twelfth wraps to Cancel and the thirteenth reaches O.K.
        keys(d, Qt::Key_Backtab, 3 * 4 + 1); // back past slot 0 and Cancel to O.K.
        QCOMPARE(d->focusWidget(), d->cmdOK);
        key(d, Qt::Key(finish));
    } else if (finish == Qt::Key_Cancel) {
        keys(d, Qt::Key_Backtab, 3 * 4); // back past slot 0 to Cancel
        QCOMPARE(d->focusWidget(), d->cmdCancel);
        key(d, Qt::Key_Return);
    } else {
        // Pressed from the type box without moving the focus first: Escape and Alt+C have to work
        // from anywhere in the dialog, here from a box being edited.
        key(d, Qt::Key(finish), finish == Qt::Key_C ? Qt::AltModifier : Qt::NoModifier);
    }
    QVERIFY(!d->isVisible());
    // The keys go back to the main window.
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    // Applied, slot 3 appears in the Language menu under the typed folder name; left any other
    // way, it stays hidden and keeps the text "German".
    QCOMPARE(w.languages().slotItem(3)->isVisible(), applied);
    QCOMPARE(w.languages().slotItem(3)->text(), applied ? u"Deutsch"_s : u"German"_s);
}

void TestKeyboard::analogFaceByKeys()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QVERIFY(activate(&w));
    pressMenuPath(&w, {Qt::Key_S, 3, 0, "mnuAnalog"});
    QVERIFY(!w.Picture1->isHidden());
    int tabs = 0;
    // Bounded like the walk to the labels, so a face that Tab cannot reach fails the comparison
    // below.
    while (w.focusWidget() != w.Picture1 && tabs < 20) {
        key(&w, Qt::Key_Tab);
        ++tabs;
    }
    QCOMPARE(w.focusWidget(), w.Picture1);
    // The face acts as a button for the way back: Space hides it, and the menu's check mark has to
    // follow to "Digital".
    key(&w, Qt::Key_Space);
    QVERIFY(w.Picture1->isHidden());
    QVERIFY(w.mnuDigital->isChecked());
}

// Makes the QApplication that widgets need and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
