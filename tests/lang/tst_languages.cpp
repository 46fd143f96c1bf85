// Language selection through the Language menu, the language combo and the Language Setting dialog as the main
// window drives them. One file, past 600 lines: the three share the committed and pending slot state, and the
// dialog's cases check the menu and the combo after each commit.
#include "ComboLines.h"
#include "Languages.h"
#include "NirpState.h"
#include "ScriptedMessageBoxes.h"
#include "frmLanSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The main window's part: its state record, the Language menu and the language combo.
struct Fixture
{
    // The order of these members matters. They are built from top to bottom, so the state, boxes,
    // menu and combo exist when lang receives them, and lang is destroyed before them.
    NirpState state;
    ScriptedMessageBoxes boxes;
    QMenu menu;
    QComboBox combo;
    Languages lang{state, boxes, &menu, &combo};
    // Asking for the dialog makes it, so in cases using this fixture it exists before start-up.
    // The reference stays good because closing the dialog hides it and keeps the object.
    frmLanSet &dlg = *lang.dialog();

    // Start-up as the main window's Load performs it, with the slots the settings file enables.
    void startUp(const QList<int> &slots, const QStringList &folders)
    {
        // A new menu shows every slot, so hiding comes first and the loop then brings back the
        // chosen ones. The two lists run in parallel: folders needs an entry for each one in
        // slots.
        lang.HideAllLangMenus();
        for (qsizetype i = 0; i < slots.size(); ++i)
            lang.EnableLangSlot(slots[i], folders[i]);
        // Added after the slots, because combo lines are appended in call order and "Random" has
        // to be the last one.
        lang.AddRandomEntry(u"Random"_s);
        lang.fillTypeLists();
    }

    // What the menu shows: captions of the items whose own flag says visible, "-" for a separator.
    QStringList shownMenu() const
    {
        // The menu is never opened here, so the flags of its actions are read instead of what is
        // on screen. The result follows the order of the slots, whatever order they were enabled
        // in.
        QStringList shown;
        for (const QAction *a : menu.actions()) {
            if (a->isVisible())
                shown.append(a->isSeparator() ? u"-"_s : a->text());
        }
        return shown;
    }

    // Object names are used because captions change with the folders. A list is returned so that a
    // second mark, or none, shows up in the comparison.
    QStringList checkedItems() const
    {
        QStringList names;
        for (const QAction *a : menu.actions()) {
            if (a->isChecked())
                names.append(a->objectName());
        }
        return names;
    }

    void type(QLineEdit *edit, const QString &text)
    {
        // One key press for each letter, so the change handler runs for every partial text as it
        // does for a user. The conversion limits this helper to Latin-1 text.
        for (QChar c : text)
            QTest::keyClick(edit, c.toLatin1());
    }
};

// Index -1 stands for the Random item, here as in clickLanguageItem() and in the data rows of
// menuClick.
QString itemName(int index)
{
    return index == -1 ? QString::fromUtf16(RandomMenuName) : QString::fromUtf16(slotConst(index).menuName);
}

} // namespace

// Each case builds its own objects, so none depends on what another has chosen or applied. Qt Test
// pairs a case with the function of the same name ending in _data and runs it once for each row.
class TestLanguages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void startUp_data();
    void startUp();
    void hideAllLeavesRandomAndMarks();
    void typeListsFilledOnceInOrder();
    void menuClick_data();
    void menuClick();
    void comboTypingLetterByLetter();
    void comboPickMovesNoMark();
    void lookupOrder_data();
    void lookupOrder();
    void openCopiesCommittedState();
    void applyListsCheckedFoldersInIndexOrder();
    void applyWithNoneChecked();
    void applyRenamingCurrentSlot();
    void applyDisablingCurrentSlot();
    void applyCheckedEmptyFolder();
    void hidePathsKeepPendingEdits_data();
    void hidePathsKeepPendingEdits();
    void disabledFolderEditSurvivesUntilOK();
    void typeEditInForceAtOnce();
    void dialogMadeWhenNeeded_data();
    void dialogMadeWhenNeeded();
    void speakingCopyFollowsControls_data();
    void speakingCopyFollowsControls();
};

void TestLanguages::initialState()
{
    Fixture f;
    const QList<QAction *> actions = f.menu.actions();
    // The slots in index order, then the separator and Random. No start-up step has run, so the
    // slots are all still visible.
    QCOMPARE(actions.size(), SlotCount + 2);
    for (int i = 0; i < SlotCount; ++i) {
        const QAction *a = actions[i];
        QCOMPARE(a, f.lang.slotItem(i));
        QCOMPARE(a->objectName(), QString::fromUtf16(slotConst(i).menuName));
        QCOMPARE(a->text(), QString::fromUtf16(slotConst(i).key));
        QVERIFY(a->isCheckable());
        QVERIFY(a->isEnabled());
        QVERIFY(a->isVisible());
    }
    QVERIFY(actions[SlotCount]->isSeparator());
    QCOMPARE(actions[SlotCount]->objectName(), u"mnuSeparation"_s);
    QCOMPARE(actions[SlotCount + 1], f.lang.randomItem());
    QCOMPARE(f.lang.randomItem()->objectName(), u"mnuUser00"_s);
    QCOMPARE(f.lang.randomItem()->text(), u"Random"_s);
    // The mark is on slot 0 although no language is chosen: the combo text and LangFolder checked
    // below are both empty.
    QCOMPARE(f.checkedItems(), QStringList{u"mnuProgramer"_s});

    QVERIFY(f.combo.isEditable());
    QCOMPARE(f.combo.insertPolicy(), QComboBox::NoInsert);
    // Qt's default inline completion would turn a typed "E" into "English" once the field has focus,
    // which a headless test cannot give it; so the absence of a completer is checked directly.
    QVERIFY(!f.combo.completer());
    QCOMPARE(f.combo.count(), 0);
    QCOMPARE(f.combo.currentText(), QString());
    QVERIFY(f.dlg.isHidden());
    QVERIFY(f.state.LangFolder.isEmpty());
}

void TestLanguages::startUp_data()
{
    // slots and folders are what the settings enable, pair by pair. The other two columns are the
    // expected menu and combo, which differ in order and in how they treat duplicates.
    QTest::addColumn<QList<int>>("slots");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("no slot") << QList<int>{} << QStringList{} << QStringList{u"-"_s, u"Random"_s}
                             << QStringList{u"Random"_s};
    // Enabling slot 2 twice shows its one menu item once but appends a combo line each time, which
    // gives two "English" lines before "Random".
    QTest::newRow("same slot twice") << QList<int>{2, 2} << QStringList{u"English"_s, u"English"_s}
                                     << QStringList{u"English"_s, u"-"_s, u"Random"_s}
                                     << QStringList{u"English"_s, u"English"_s, u"Random"_s};
    // An empty folder is not refused: it gives a menu item with an empty caption and an empty
    // combo line.
    QTest::newRow("empty folder") << QList<int>{9} << QStringList{QString()}
                                  << QStringList{QString(), u"-"_s, u"Random"_s} << QStringList{QString(), u"Random"_s};
    // Enabled as 2, 0, 20. The menu keeps its fixed order 0, 2, 20, while the combo lists the
    // folders in the order of the calls.
    QTest::newRow("file order, not index order")
        << QList<int>{2, 0, 20} << QStringList{u"English"_s, u"Programer"_s, u"日本語"_s}
        << QStringList{u"Programer"_s, u"English"_s, u"日本語"_s, u"-"_s, u"Random"_s}
        << QStringList{u"English"_s, u"Programer"_s, u"日本語"_s, u"Random"_s};
}

void TestLanguages::startUp()
{
    QFETCH(QList<int>, slots);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, lines);
    Fixture f;
    f.startUp(slots, folders);

    QCOMPARE(f.shownMenu(), menu);
    QCOMPARE(comboLines(&f.combo), lines);
    // The two flags have to move together for each slot, since menuClick takes a disabled item for
    // one that is not on show.
    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(f.lang.slotItem(i)->isEnabled(), f.lang.slotItem(i)->isVisible());
    for (qsizetype i = 0; i < slots.size(); ++i) {
        QVERIFY(f.dlg.chkLangSet[size_t(slots[i])]->isChecked());
        QCOMPARE(f.lang.slotDialogFolder(slots[i]), folders[i]);
    }
    // Enabling neither chooses a language nor moves the mark, which stays on the hidden Programer item.
    QCOMPARE(f.combo.currentText(), QString());
    QVERIFY(f.state.LangFolder.isEmpty());
    QCOMPARE(f.checkedItems(), QStringList{u"mnuProgramer"_s});
    // A user slot never given a folder keeps its key as caption and an empty dialog folder.
    if (!slots.contains(13)) {
        // Index 9 is User01, so index 13 is User05. No data row enables it, which makes it a
        // sample of an untouched slot.
        QCOMPARE(f.lang.slotItem(13)->text(), u"User05"_s);
        QCOMPARE(f.lang.slotDialogFolder(13), QString());
    }
}

void TestLanguages::hideAllLeavesRandomAndMarks()
{
    Fixture f;
    f.lang.AddRandomEntry(u"Random"_s);
    // Chooses English before the hiding, so there is a mark and a language that hiding could
    // wrongly reset.
    f.lang.clickLanguageItem(2);
    f.lang.HideAllLangMenus();

    for (int i = 0; i < SlotCount; ++i) {
        QVERIFY(!f.lang.slotItem(i)->isEnabled());
        QVERIFY(!f.lang.slotItem(i)->isVisible());
        QCOMPARE(f.lang.slotItem(i)->text(), QString::fromUtf16(slotConst(i).key));
    }
    QVERIFY(f.lang.randomItem()->isEnabled());
    QVERIFY(f.lang.randomItem()->isVisible());
    QCOMPARE(f.shownMenu(), (QStringList{u"-"_s, u"Random"_s}));
    QCOMPARE(f.checkedItems(), QStringList{u"mnuEnglish"_s});
    QCOMPARE(f.state.LangFolder, u"English"_s);
    // Hiding leaves the combo alone: the line added before it is still there.
    QCOMPARE(comboLines(&f.combo), QStringList{u"Random"_s});
}

void TestLanguages::typeListsFilledOnceInOrder()
{
    Fixture f;
    f.lang.HideAllLangMenus();
    f.lang.EnableLangSlot(3, u"German"_s);
    // Both texts are set before the lists are filled, as settings read at start-up would be. "Ge"
    // is one of the listed types and "xyz" is not; filling must keep either one.
    f.lang.setSlotTypeText(3, u"Ge"_s);
    f.lang.setSlotTypeText(4, u"xyz"_s);
    f.lang.AddRandomEntry(u"Random"_s);
    f.lang.fillTypeLists();

    const QStringList types{u"Ja"_s, u"En"_s, u"Th"_s, u"Da"_s, u"It"_s, u"Ge"_s,
                            u"Ta"_s, u"Sp"_s, u"Fr"_s, u"Ru"_s, u"Ch"_s};
    for (int i = 0; i < SlotCount; ++i) {
        const QComboBox *box = f.dlg.Combo1[size_t(i)];
        QStringList listed;
        for (int j = 0; j < box->count(); ++j)
            listed.append(box->itemText(j));
        QCOMPARE(listed, types);
        // The slot's own default is expected, except in the two slots changed above.
        QString expected = QString::fromUtf16(slotConst(i).type);
        if (i == 3)
            expected = u"Ge"_s;
        if (i == 4)
            expected = u"xyz"_s;
        // Filling an empty list must not put its first line into the box's text.
        QCOMPARE(f.lang.slotTypeText(i), expected);
    }
    // Compared with a literal, so this does not rest on the table that gives the expected values
    // in the loop.
    QCOMPARE(f.lang.slotTypeText(11), u"Th"_s);
}

void TestLanguages::menuClick_data()
{
    // Slots are clicked from left to right and the last one decides the expected caption. -1 is
    // the Random item.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("caption");

    QTest::newRow("enabled slot") << QList<int>{2} << u"English"_s;
    // Slot 5 is not enabled by this case, so its caption is still its key, "Chinese", and a click
    // chooses that text.
    QTest::newRow("hidden slot") << QList<int>{5} << u"Chinese"_s;
    QTest::newRow("random") << QList<int>{-1} << u"Random"_s;
    QTest::newRow("slot after random") << QList<int>{-1, 2} << u"English"_s;
    // The second click has to replace "English" by an empty text; an empty folder does not mean
    // that nothing was chosen.
    QTest::newRow("empty folder after another") << QList<int>{2, 9} << QString();
    // The second click makes the checkable action untick itself, so the handler has to put the
    // mark back. The next row tests the same on the item marked from the beginning.
    QTest::newRow("twice in a row") << QList<int>{1, 1} << u"Japanese"_s;
    QTest::newRow("the marked item itself") << QList<int>{0} << u"Programer"_s;
}

void TestLanguages::menuClick()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, caption);
    Fixture f;
    f.startUp({0, 1, 2, 9}, {u"Programer"_s, u"Japanese"_s, u"English"_s, QString()});
    // Kept for the comparison at the end: choosing a language changes the combo's text but not its
    // lines.
    const QStringList lines = comboLines(&f.combo);

    for (int index : clicks) {
        // Through the action, as the menu does: a checkable action toggles itself before it reports.
        // A hidden item cannot be triggered; the settings reader performs its Click directly.
        QAction *item = index == -1 ? f.lang.randomItem() : f.lang.slotItem(index);
        if (item->isEnabled())
            item->trigger();
        else
            f.lang.clickLanguageItem(index);
    }
    // Comparing the whole list proves that the mark left the item clicked before, and that exactly
    // one item has it.
    QCOMPARE(f.checkedItems(), QStringList{itemName(clicks.last())});
    QCOMPARE(f.state.LangFolder, caption);
    QCOMPARE(f.combo.currentText(), caption);
    QCOMPARE(comboLines(&f.combo), lines);
}

void TestLanguages::comboTypingLetterByLetter()
{
    Fixture f;
    f.startUp({2, 6}, {u"English"_s, u"French"_s});
    // Puts the mark on French, so that the last check can tell whether typing has moved it.
    f.lang.clickLanguageItem(6);
    QLineEdit *edit = f.combo.lineEdit();
    QVERIFY(edit);

    // Even clearing the field counts as a change and empties LangFolder at once, without Return.
    edit->clear();
    QVERIFY(f.state.LangFolder.isEmpty());
    // "E" must stay "E": no completion from the list's "English".
    QString typed;
    for (QChar c : u"Eng"_s) {
        // typed grows to "E", "En" and "Eng", and after each key the state and the field have to
        // equal it exactly.
        typed += c;
        QTest::keyClick(edit, c.toLatin1());
        QCOMPARE(f.state.LangFolder, typed);
        QCOMPARE(f.combo.currentText(), typed);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.state.LangFolder, u"Eng"_s);
    // Three lines as before, English, French and Random: Return has not inserted "Eng" into the
    // list.
    QCOMPARE(f.combo.count(), 3);

    // A text equal to a line, confirmed with Return, still adds nothing.
    f.type(edit, u"lish"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.state.LangFolder, u"English"_s);
    QCOMPARE(comboLines(&f.combo), (QStringList{u"English"_s, u"French"_s, u"Random"_s}));
    // The typed text now equals the English slot's caption, yet the mark stays on French. Menu
    // clicks move it, typing does not.
    QCOMPARE(f.checkedItems(), QStringList{u"mnuFrench"_s});
}

void TestLanguages::comboPickMovesNoMark()
{
    Fixture f;
    f.startUp({2, 6}, {u"English"_s, u"French"_s});
    f.lang.clickLanguageItem(2);
    // The activated signal comes from a choice by the user, not from a change made in code, so it
    // proves that the keys really picked a line.
    QSignalSpy picked(&f.combo, &QComboBox::activated);

    // Arrow keys pick the next line of the list, as choosing it from the drop-down does.
    QTest::keyClick(&f.combo, Qt::Key_Down);
    // Three presses reach "Random" whether the combo begins on no line or on the first. At the
    // last line a further press changes nothing.
    QTest::keyClick(&f.combo, Qt::Key_Down);
    QTest::keyClick(&f.combo, Qt::Key_Down);
    QVERIFY(!picked.isEmpty());
    QCOMPARE(f.combo.currentText(), u"Random"_s);
    QCOMPARE(f.state.LangFolder, u"Random"_s);
    QCOMPARE(f.checkedItems(), QStringList{u"mnuEnglish"_s});
    QCOMPARE(f.combo.count(), 3);

    // The Click handler alone reads the text too, whatever the change handler did before.
    f.state.LangFolder.clear();
    f.lang.cmbLanguage_Click();
    QCOMPARE(f.state.LangFolder, u"Random"_s);
}

void TestLanguages::lookupOrder_data()
{
    // The slots are enabled with these folders, then folder is looked up. slot is the expected
    // index, or -1 when no caption matches.
    QTest::addColumn<QList<int>>("slots");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("slot");

    // Slots 9 and 1 share a folder and 1 is found, although 9 was enabled first.
    QTest::newRow("user slot named Japanese")
        << QList<int>{9, 1} << QStringList{u"Japanese"_s, u"Japanese"_s} << u"Japanese"_s << 1;
    // The search is not in plain index order: with the same folder in 3 and 4, slot 4 wins. The
    // next row shows the same for 8 before 5.
    QTest::newRow("Korean before German")
        << QList<int>{3, 4} << QStringList{u"Deutsch"_s, u"Deutsch"_s} << u"Deutsch"_s << 4;
    QTest::newRow("Italian before Chinese") << QList<int>{5, 8} << QStringList{u"X"_s, u"X"_s} << u"X"_s << 8;
    QTest::newRow("French before User01") << QList<int>{9, 6} << QStringList{u"X"_s, u"X"_s} << u"X"_s << 6;
    // Nothing is enabled, but the hidden item still carries its key as caption, and the lookup
    // goes by captions and not by visibility.
    QTest::newRow("hidden item still found") << QList<int>{} << QStringList{} << u"Spanish"_s << 7;
    QTest::newRow("letter case counts") << QList<int>{2} << QStringList{u"English"_s} << u"english"_s << -1;
    QTest::newRow("Random is no slot") << QList<int>{} << QStringList{} << u"Random"_s << -1;
    // Just slot 27 has an empty caption here, since untouched slots keep their keys, so an empty
    // folder finds it instead of counting as no match.
    QTest::newRow("empty folder") << QList<int>{27} << QStringList{QString()} << QString() << 27;
    QTest::newRow("nothing matches") << QList<int>{} << QStringList{} << u"Klingon"_s << -1;
}

void TestLanguages::lookupOrder()
{
    QFETCH(QList<int>, slots);
    QFETCH(QStringList, folders);
    QFETCH(QString, folder);
    QFETCH(int, slot);
    Fixture f;
    f.startUp(slots, folders);
    QCOMPARE(f.lang.lookupSpeakSlot(folder), slot);
}

void TestLanguages::openCopiesCommittedState()
{
    Fixture f;
    f.startUp({0, 2}, {u"Prog"_s, u"English"_s});
    // Slot 3 is not enabled, so this edit has no committed folder to be replaced by and has to
    // survive the opening.
    f.lang.setSlotDialogFolder(3, u"Deutsch"_s);
    // This tick and the text on the next line are leftovers in the dialog that opening has to
    // overwrite with the committed state of slots 5 and 2.
    f.dlg.chkLangSet[5]->setChecked(true);
    f.dlg.txtLanFolder[2]->setText(u"stale"_s);
    f.lang.setSlotTypeText(2, u"Fr"_s);

    f.lang.mnuLangSet_Click();
    QVERIFY(!f.dlg.isHidden());
    QVERIFY(!f.dlg.isModal());
    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(f.dlg.chkLangSet[size_t(i)]->isChecked(), i == 0 || i == 2);
    QCOMPARE(f.lang.slotDialogFolder(0), u"Prog"_s);
    QCOMPARE(f.lang.slotDialogFolder(2), u"English"_s);
    QCOMPARE(f.lang.slotDialogFolder(3), u"Deutsch"_s);
    // Types are not copied on opening, so the text set before it stays, even for an enabled slot.
    QCOMPARE(f.lang.slotTypeText(2), u"Fr"_s);

    // Opening again while shown copies again.
    f.dlg.chkLangSet[0]->setChecked(false);
    // The tick was taken away without O.K., so slot 0 is still committed as enabled and gets its
    // tick back.
    f.lang.mnuLangSet_Click();
    QVERIFY(f.dlg.chkLangSet[0]->isChecked());
}

void TestLanguages::applyListsCheckedFoldersInIndexOrder()
{
    Fixture f;
    // Enabled as 20, 2, 0, so the combo begins with "Mine", "English", "Programer". After O.K. it
    // follows the slot index instead: 0, 1, 2, 20.
    f.startUp({20, 2, 0}, {u"Mine"_s, u"English"_s, u"Programer"_s});
    f.lang.clickLanguageItem(-1);
    f.lang.mnuLangSet_Click();
    f.dlg.chkLangSet[1]->setChecked(true);
    // Clicks the real button, which also tests that it is connected to cmdOK_Click(); several
    // other cases call the handler directly.
    f.dlg.cmdOK->click();

    QVERIFY(f.dlg.isHidden());
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(comboLines(&f.combo), (QStringList{u"Programer"_s, u"Japanese"_s, u"English"_s, u"Mine"_s, u"Random"_s}));
    QCOMPARE(f.shownMenu(), (QStringList{u"Programer"_s, u"Japanese"_s, u"English"_s, u"Mine"_s, u"-"_s, u"Random"_s}));
    // The choice comes through the rebuilding of the list, and so does the mark on the Random
    // item.
    QCOMPARE(f.state.LangFolder, u"Random"_s);
    QCOMPARE(f.combo.currentText(), u"Random"_s);
    QCOMPARE(f.checkedItems(), QStringList{u"mnuUser00"_s});
    // Disabled slots take their folder box text as caption too.
    QCOMPARE(f.lang.slotItem(3)->text(), u"German"_s);
    // User05 had its key as caption until now. Its folder box is empty, so applying leaves the
    // caption empty too.
    QCOMPARE(f.lang.slotItem(13)->text(), QString());
}

void TestLanguages::applyWithNoneChecked()
{
    Fixture f;
    f.startUp({2}, {u"English"_s});
    f.lang.clickLanguageItem(2);
    f.lang.mnuLangSet_Click();
    // Takes away the last tick. The dialog then cannot be applied as it stands: one warning is
    // shown and slot 0 is switched on in its place.
    f.dlg.chkLangSet[2]->setChecked(false);
    // Slot 0 gets another folder name, so the menu and combo show whether the slot switched on
    // takes its text from the dialog.
    f.dlg.txtLanFolder[0]->setText(u"Prog2"_s);
    f.lang.cmdOK_Click();

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].kind, u"warning"_s);
    QCOMPARE(f.boxes.shown[0].title, QString());
    QCOMPARE(f.boxes.shown[0].text, u"選ばれている言語がありません"_s);
    QVERIFY(f.dlg.chkLangSet[0]->isChecked());
    QVERIFY(f.lang.slotItem(0)->isEnabled());
    QCOMPARE(f.shownMenu(), (QStringList{u"Prog2"_s, u"-"_s, u"Random"_s}));
    QCOMPARE(comboLines(&f.combo), (QStringList{u"Prog2"_s, u"Random"_s}));
    // The language in use stays "English" although that slot is now off and no combo line has the
    // text.
    QCOMPARE(f.state.LangFolder, u"English"_s);
    QCOMPARE(f.combo.currentText(), u"English"_s);
}

void TestLanguages::applyRenamingCurrentSlot()
{
    Fixture f;
    f.startUp({1, 2}, {u"Japanese"_s, u"English"_s});
    f.lang.clickLanguageItem(2);
    f.lang.mnuLangSet_Click();
    f.dlg.txtLanFolder[2]->setText(u"British"_s);
    // Created after the choice and the opening, so it counts just the changes that O.K. causes.
    QSignalSpy changes(&f.combo, &QComboBox::editTextChanged);
    f.lang.cmdOK_Click();

    QCOMPARE(f.lang.slotItem(2)->text(), u"British"_s);
    // Renaming changes the slot's caption, not the chosen language: LangFolder and the combo text
    // keep the old name, which no slot carries any more. The lookup at the end therefore gives -1.
    QCOMPARE(f.state.LangFolder, u"English"_s);
    QCOMPARE(f.combo.currentText(), u"English"_s);
    QCOMPARE(comboLines(&f.combo), (QStringList{u"Japanese"_s, u"British"_s, u"Random"_s}));
    QCOMPARE(f.checkedItems(), QStringList{u"mnuEnglish"_s});
    // Rebuilding the list is silent; only setting the text back raises the change, once.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toString(), u"English"_s);
    QCOMPARE(f.lang.lookupSpeakSlot(u"English"_s), -1);
}

void TestLanguages::applyDisablingCurrentSlot()
{
    Fixture f;
    f.startUp({1, 2}, {u"Japanese"_s, u"English"_s});
    f.lang.clickLanguageItem(2);
    f.lang.mnuLangSet_Click();
    f.dlg.chkLangSet[2]->setChecked(false);
    f.lang.cmdOK_Click();

    QAction *item = f.lang.slotItem(2);
    QVERIFY(!item->isVisible());
    QVERIFY(!item->isEnabled());
    // The mark stays on an item that can no longer be seen, because the language in use has not
    // changed.
    QVERIFY(item->isChecked());
    QCOMPARE(item->text(), u"English"_s);
    QCOMPARE(f.state.LangFolder, u"English"_s);
    QCOMPARE(f.combo.currentText(), u"English"_s);
    QCOMPARE(comboLines(&f.combo), (QStringList{u"Japanese"_s, u"Random"_s}));
    // Switching a slot off does not stop the lookup from finding it, so the chosen language still
    // leads to slot 2.
    QCOMPARE(f.lang.lookupSpeakSlot(u"English"_s), 2);
}

void TestLanguages::applyCheckedEmptyFolder()
{
    Fixture f;
    f.startUp({2}, {u"English"_s});
    // Setting the field's text raises the same change as typing, so LangFolder becomes "typed"
    // without a matching slot.
    f.combo.lineEdit()->setText(u"typed"_s);
    f.lang.mnuLangSet_Click();
    // Slot 9 has no folder. Ticked all the same, it gets an item and a line with empty text,
    // placed after slot 2 by its index.
    f.dlg.chkLangSet[9]->setChecked(true);
    f.lang.cmdOK_Click();

    QVERIFY(f.lang.slotItem(9)->isVisible());
    QCOMPARE(f.lang.slotItem(9)->text(), QString());
    QCOMPARE(f.shownMenu(), (QStringList{u"English"_s, QString(), u"-"_s, u"Random"_s}));
    QCOMPARE(comboLines(&f.combo), (QStringList{u"English"_s, QString(), u"Random"_s}));
    // A typed language that is in no list comes through Apply unchanged.
    QCOMPARE(f.state.LangFolder, u"typed"_s);
    QCOMPARE(f.combo.currentText(), u"typed"_s);
}

void TestLanguages::hidePathsKeepPendingEdits_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Cancel") << u"cmdCancel"_s;
    QTest::newRow("Close menu") << u"mnuClose"_s;
    QTest::newRow("title bar close") << u"close"_s;
}

void TestLanguages::hidePathsKeepPendingEdits()
{
    QFETCH(QString, path);
    Fixture f;
    f.startUp({2, 6}, {u"English"_s, u"French"_s});
    f.lang.mnuLangSet_Click();
    // Three pending edits of different kinds: a tick, a folder and a type. The checks after
    // closing find them still in the controls, while the menu and combo show the committed state.
    f.dlg.chkLangSet[2]->setChecked(false);
    f.dlg.txtLanFolder[6]->setText(u"Français"_s);
    f.lang.setSlotTypeText(6, u"Fr"_s);

    if (path == u"cmdCancel")
        f.dlg.cmdCancel->click();
    else if (path == u"mnuClose")
        f.dlg.mnuClose->trigger();
    else
        QVERIFY(f.dlg.close());

    QVERIFY(f.dlg.isHidden());
    // Closing from the title bar has to keep the dialog too, since its controls hold the pending
    // edits.
    QCOMPARE(f.lang.dialog(), &f.dlg);
    QVERIFY(!f.dlg.chkLangSet[2]->isChecked());
    QCOMPARE(f.lang.slotDialogFolder(6), u"Français"_s);
    QCOMPARE(f.lang.slotTypeText(6), u"Fr"_s);
    QCOMPARE(f.shownMenu(), (QStringList{u"English"_s, u"French"_s, u"-"_s, u"Random"_s}));
    QCOMPARE(comboLines(&f.combo), (QStringList{u"English"_s, u"French"_s, u"Random"_s}));

    // The next opening takes the committed copy again, for enabled slots.
    f.lang.mnuLangSet_Click();
    QVERIFY(f.dlg.chkLangSet[2]->isChecked());
    QCOMPARE(f.lang.slotDialogFolder(6), u"French"_s);
    // The tick and the folder went back to what was committed, but the type did not: it has no
    // committed copy to return to.
    QCOMPARE(f.lang.slotTypeText(6), u"Fr"_s);
}

void TestLanguages::disabledFolderEditSurvivesUntilOK()
{
    Fixture f;
    f.startUp({2}, {u"English"_s});
    f.lang.mnuLangSet_Click();
    f.dlg.txtLanFolder[3]->setText(u"Deutsch"_s);
    f.lang.cmdCancel_Click();
    // Cancel commits nothing, so the menu caption is still the slot's key while the folder box
    // keeps "Deutsch".
    QCOMPARE(f.lang.slotItem(3)->text(), u"German"_s);

    f.lang.mnuLangSet_Click();
    // Opening copies folders for enabled slots. Slot 3 is off, so the earlier edit is still there,
    // and ticking the slot then commits it with O.K.
    QCOMPARE(f.lang.slotDialogFolder(3), u"Deutsch"_s);
    QVERIFY(!f.dlg.chkLangSet[3]->isChecked());
    f.dlg.chkLangSet[3]->setChecked(true);
    f.lang.cmdOK_Click();
    QVERIFY(f.lang.slotItem(3)->isVisible());
    QCOMPARE(f.lang.slotItem(3)->text(), u"Deutsch"_s);
    QCOMPARE(comboLines(&f.combo), (QStringList{u"English"_s, u"Deutsch"_s, u"Random"_s}));
}

void TestLanguages::typeEditInForceAtOnce()
{
    Fixture f;
    f.startUp({2}, {u"English"_s});
    f.lang.mnuLangSet_Click();
    QLineEdit *edit = f.dlg.Combo1[2]->lineEdit();
    QVERIFY(edit);
    edit->clear();
    // "F" stays "F": the list's "Fr" is not completed into it.
    QTest::keyClick(edit, 'F');
    // Read while the dialog is still open: a type counts from the key press on, before any O.K.
    QCOMPARE(f.lang.slotTypeText(2), u"F"_s);
    QTest::keyClick(edit, 'r');
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.lang.slotTypeText(2), u"Fr"_s);
    // Eleven lines as filled at start-up, so Return has added none. It has not pressed a button of
    // the dialog either, as the next check shows.
    QCOMPARE(f.dlg.Combo1[2]->count(), 11);
    QVERIFY(!f.dlg.isHidden());
    f.lang.cmdCancel_Click();
    QCOMPARE(f.lang.slotTypeText(2), u"Fr"_s);
}

void TestLanguages::dialogMadeWhenNeeded_data()
{
    QTest::addColumn<int>("madeBefore"); // the start-up step the dialog is first asked for before; 3: opening
    // The number is compared with the step index in the loop. At 3 no step matches, so opening is
    // the first thing that asks for the dialog.
    QTest::newRow("at once") << 0;
    QTest::newRow("after the slots are enabled") << 1;
    QTest::newRow("after the type lists are filled") << 2;
    QTest::newRow("when opened") << 3;
}

void TestLanguages::dialogMadeWhenNeeded()
{
    // Whenever the dialog is made, its controls and the readers end up as if it had been there all along.
    QFETCH(int, madeBefore);
    // The objects are built one by one here because Fixture asks for the dialog while it is being
    // constructed, which would make the rows alike.
    NirpState state;
    ScriptedMessageBoxes boxes;
    QMenu menu;
    QComboBox combo;
    Languages lang{state, boxes, &menu, &combo};
    // Start-up in three parts, so the dialog can be asked for before any of them. What was set in
    // earlier parts has to reach a dialog made later.
    const std::array<std::function<void()>, 3> startUp{
        [&] {
            lang.HideAllLangMenus();
            lang.EnableLangSlot(0, u"Programer"_s);
            lang.EnableLangSlot(2, u"English"_s);
            lang.AddRandomEntry(u"Random"_s);
        },
        [&] { lang.fillTypeLists(); },
        [&] {
            lang.setSlotTypeText(2, u"Da"_s);
            // An empty type is a setting of its own and must not turn back into the slot's default
            // when the dialog is made.
            lang.setSlotTypeText(7, QString());
            lang.setSlotDialogFolder(5, u"Mine"_s);
        },
    };
    for (int step = 0; step < int(startUp.size()); ++step) {
        if (step == madeBefore)
            QVERIFY(lang.dialog());
        startUp[size_t(step)]();
    }
    // In the last row this proves that none of the steps made the dialog in passing.
    QCOMPARE(lang.dialogMade(), madeBefore < 3);

    const auto expectedFolder = [](int i) { return i == 5 ? u"Mine"_s : QString::fromUtf16(slotConst(i).folder); };
    const auto expectedType = [](int i) {
        // Slots 2 and 7 were given a type in the third step; the others keep their defaults.
        return i == 2 ? u"Da"_s : i == 7 ? QString() : QString::fromUtf16(slotConst(i).type);
    };
    // In the last row these readers have to answer before there are any controls to read from.
    for (int i = 0; i < SlotCount; ++i) {
        QCOMPARE(lang.slotDialogFolder(i), expectedFolder(i));
        QCOMPARE(lang.slotTypeText(i), expectedType(i));
    }

    lang.mnuLangSet_Click();
    frmLanSet *dlg = lang.dialog();
    QVERIFY(dlg->isVisible());
    for (int i = 0; i < SlotCount; ++i) {
        QCOMPARE(dlg->chkLangSet[size_t(i)]->isChecked(), i == 0 || i == 2);
        QCOMPARE(dlg->txtLanFolder[size_t(i)]->text(), expectedFolder(i));
        QCOMPARE(dlg->Combo1[size_t(i)]->currentText(), expectedType(i));
        QCOMPARE(dlg->Combo1[size_t(i)]->count(), 11);
        // The box shows its type as plain text with no line selected, even where the list has an
        // equal line, such as "Da" for slot 2.
        QCOMPARE(dlg->Combo1[size_t(i)]->currentIndex(), -1);
        QCOMPARE(lang.slotTypeText(i), expectedType(i));
    }
    // Its buttons work as the ones of a dialog made at once.
    dlg->chkLangSet[9]->setChecked(true);
    dlg->cmdOK->click();
    QVERIFY(dlg->isHidden());
    QVERIFY(lang.slotItem(9)->isEnabled());
}

void TestLanguages::speakingCopyFollowsControls_data()
{
    // What is done after start-up with English (2) and Japanese (1) enabled.
    QTest::addColumn<int>("step");
    QTest::newRow("start-up alone") << 0;
    QTest::newRow("type typed in the dialog") << 1;
    QTest::newRow("type picked from the list") << 2;
    QTest::newRow("applied: renamed, unchecked, checked") << 3;
}

void TestLanguages::speakingCopyFollowsControls()
{
    // Speaking reads the copy kept beside the controls: it must say what the controls say.
    QFETCH(int, step);
    Fixture f;
    f.startUp({1, 2}, {u"Japanese"_s, u"English"_s});
    // The changes are made in the opened dialog, because opening would overwrite ticks and folders
    // set before it.
    if (step > 0)
        f.lang.mnuLangSet_Click();
    if (step == 1) {
        f.dlg.Combo1[2]->lineEdit()->clear();
        f.type(f.dlg.Combo1[2]->lineEdit(), u"Fr"_s);
    } else if (step == 2) {
        // Counting from 0 the list begins "Ja", "En", "Th", "Da", so this picks "Da" for slot 1.
        f.dlg.Combo1[1]->setCurrentIndex(3);
    } else if (step == 3) {
        // One change of each kind before O.K.: slot 2 renamed, slot 1 taken out and slot 5 brought
        // in.
        f.dlg.txtLanFolder[2]->setText(u"British"_s);
        f.dlg.chkLangSet[1]->setChecked(false);
        f.dlg.chkLangSet[5]->setChecked(true);
        f.lang.cmdOK_Click();
    }
    const LanguageSlots &copy = f.lang.languageSlots();
    for (int i = 0; i < SlotCount; ++i) {
        // Captions are compared for hidden slots too, since the lookup can still find those.
        QCOMPARE(copy.caption(i), f.lang.slotItem(i)->text());
        QCOMPARE(copy.row(i)->type, f.lang.slotTypeText(i));
    }
    QCOMPARE(copy.caption(-1), f.lang.randomItem()->text());
    // The same lines in the same order, "Random" included, so reading the copy gives what the
    // combo shows.
    QCOMPARE(copy.lines(), comboLines(&f.combo));
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
