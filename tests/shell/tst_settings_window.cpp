// The settings file through the real main window: start-up restores what the file holds, "Save Setting" writes
// the window's state, and a new window started in the same folder comes back to the state that was saved.

#include "ClickLabel.h"
#include "ComboLines.h"
#include "ExampleFile.h"
#include "FileSizeLimit.h"
#include "Languages.h"
#include "NirpFixture.h"
#include "TestFiles.h"
#include "frmLanSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the round trip between the window and nirp01.ini in the fixture's working folder. The
// tests start a window, some from given settings, change it through its controls and save, then
// read the raw file or call restart to see what a new window makes of it. Only the file carries
// state from one window to the next, so whatever the second window shows must have been written
// and read back. The rest covers saves that fail, leftovers of unfinished saves, and ending
// without saving.
void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

// Returns the object names of all marked items in menu order. Comparing the result with a list of
// one name therefore also proves that nothing else is marked.
QStringList checkedItems(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (a->isChecked())
            out << a->objectName();
    return out;
}

// Reads the file without text translation, so that the line ends stay visible as they were
// written. A file that can't be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const NirpFixture &f)
{
    QFile file(f.work.filePath(u"nirp01.ini"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The value line after a key line in a written file.
QString valueAfter(const QByteArray &bytes, const QString &keyLine)
{
    // The key line must match as a whole, and the first match counts. A key on the very last line
    // gives an empty value, while a key that isn't there gives <missing>, so the two can be told
    // apart.
    const QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    const qsizetype i = lines.indexOf(keyLine);
    return i >= 0 ? lines.value(i + 1) : u"<missing>"_s;
}

// A second window in the same working folder, as after quitting and starting again.
frmNirp &restart(NirpFixture &f)
{
    // The old window is destroyed before the new one is built, so references and pointers into it
    // must not be used after restart.
    f.w.reset();
    return f.start();
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exampleFileRestoresEverything();
    void exampleFileWrittenBackByteForByte();
    void saveRestartRestore();
    void saveRestartOddValues();
    void currentLanguageKey_data();
    void currentLanguageKey();
    void endSaveSettingWritesAndEnds();
    void endSaveSettingFails_data();
    void endSaveSettingFails();
    void startUpRemovesLeftoversOfKilledSaves();
    void endWritesNothing();
};

// Compares every part of the window with the example file, down to widgets that show the same
// setting twice, and then sends one tick to show that the restored values are in use.
void TestSettingsWindow::exampleFileRestoresEverything()
{
    NirpFixture f;
    frmNirp &w = f.startWith(exampleSettingsFile);
    NirpState &s = w.state();
    // Display.
    QVERIFY(!w.lblTime->isHidden());
    QVERIFY(w.Picture1->isHidden());
    QVERIFY(w.mnuDigital->isChecked());
    QVERIFY(!w.mnuAnalog->isChecked());
    // Hour window.
    QCOMPARE(w.lblTimeSchedule->text(), u"  Start  End"_s);
    QVERIFY(!w.Combo1[0]->isHidden());
    QVERIFY(!w.Combo1[1]->isHidden());
    QCOMPARE(w.Combo1[0]->currentText(), u"7"_s);
    QCOMPARE(w.Combo1[1]->currentText(), u"22"_s);
    QCOMPARE(s.SchedStart, qint16(7));
    QCOMPARE(s.SchedEnd, qint16(22));
    // Interval.
    QCOMPARE(s.IntervalMin, qint16(30));
    QCOMPARE(checkedItems(w.mnuTimeAnounce), QStringList{u"mnu30Min"_s});
    QCOMPARE(w.lblTimeInterval->text(), u"Time Interval  30min"_s);
    QCOMPARE(w.cmbTimeInt->currentText(), u"30min"_s);
    // Slots: 0 to 2 on with their types, the rest off with their dialog folders.
    Languages &l = w.languages();
    // Only nine slots have a folder name to begin with. For higher slots value(i) gives an empty
    // string, which is what their folder fields must hold.
    const QStringList initialFolders{u"Programer"_s, u"Japanese"_s, u"English"_s, u"German"_s, u"Korean"_s,
                                     u"Chinese"_s,   u"French"_s,   u"Spanish"_s, u"Italian"_s};
    for (int i = 0; i < SlotCount; ++i) {
        const bool on = i <= 2;
        QCOMPARE(l.slotItem(i)->isEnabled(), on);
        // An action's visible flag doesn't depend on the window being shown, so this works without
        // a call to show.
        QCOMPARE(l.slotItem(i)->isVisible(), on);
        QCOMPARE(l.dialog()->chkLangSet[size_t(i)]->isChecked(), on);
        QCOMPARE(l.slotDialogFolder(i), initialFolders.value(i));
    }
    QCOMPARE(l.slotItem(1)->text(), u"Japanese"_s);
    QCOMPARE(l.slotTypeText(0), u"Ja"_s);
    QCOMPARE(l.slotTypeText(1), u"Ja"_s);
    QCOMPARE(l.slotTypeText(2), u"En"_s);
    QCOMPARE(l.dialog()->Combo1[2]->count(), 11);
    // Current language.
    QCOMPARE(comboLines(w.cmbLanguage), (QStringList{u"Programer"_s, u"Japanese"_s, u"English"_s, u"Random"_s}));
    QCOMPARE(w.cmbLanguage->currentText(), u"Japanese"_s);
    QCOMPARE(s.LangFolder, u"Japanese"_s);
    QCOMPARE(checkedItems(w.mnuLanguage), QStringList{u"mnuJapanese"_s});
    // Alarm.
    QVERIFY(w.mnuAlarmOn->isChecked());
    QVERIFY(w.chkAlarmOn->isChecked());
    QCOMPARE(s.AlarmTime, u"07:30"_s);
    QCOMPARE(w.lblAlarmTime->text(), u"alarm 07:30"_s);
    QCOMPARE(w.txtAlarmTime->text(), u"07:30"_s);
    // Restored state is live: the tick rings and announces from it.
    f.freshTickAt(QTime(7, 30, 0));
    // At 7:30 both the alarm and the 30 minute announcement are due. The ringing has started, but
    // only the three files of the one announcement have been played so far.
    QVERIFY(w.tmrAlarmInt->isActive());
    QCOMPARE(f.device.played, (QStringList{u"Japanese\\07h.wav"_s, u"Japanese\\30.wav"_s, u"Japanese\\00m.wav"_s}));
}

void TestSettingsWindow::exampleFileWrittenBackByteForByte()
{
    NirpFixture f;
    frmNirp &w = f.startWith(exampleSettingsFile);
    // Removed first, so that the bytes compared below can only come from the save and not from the
    // file the window was started with.
    QFile::remove(f.work.filePath(u"nirp01.ini"_s));
    w.mnuSaveSet->trigger();
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(fileBytes(f), exampleSettingsFile);
}

// Gives each setting a value other than the one at start, saves, and compares a new window with
// the values chosen. A setting that was not saved would come back with its starting value and show
// up here.
void TestSettingsWindow::saveRestartRestore()
{
    NirpFixture f;
    frmNirp &w = f.start();
    // Change every setting through its own control.
    w.mnuAnalog->trigger();
    w.lblTimeSchedule->click();
    typeInto(w.Combo1[0], u"9"_s);
    typeInto(w.Combo1[1], u"21"_s);
    w.mnu15Min->trigger();
    w.mnuLangSet->trigger();
    frmLanSet *d = w.languages().dialog();
    // Three slots are switched on: a built-in one, the first user slot and a high user slot. Slots
    // that stay off get folders too, since those must survive as well.
    d->chkLangSet[2]->setChecked(true);
    d->chkLangSet[9]->setChecked(true);
    d->txtLanFolder[9]->setText(u"Mine"_s);
    d->Combo1[9]->setEditText(u"Da"_s);
    d->chkLangSet[28]->setChecked(true);
    d->txtLanFolder[28]->setText(u"Last"_s);
    d->Combo1[28]->setEditText(u"Th"_s);
    d->txtLanFolder[4]->setText(u"Kor2"_s);   // a disabled slot's folder
    d->txtLanFolder[15]->setText(u"*Star"_s); // a value line that begins with "*"
    d->cmdOK->click();
    // A disabled action ignores trigger, so the dialog's changes have to be confirmed before this
    // item can be chosen.
    w.languages().slotItem(9)->trigger();
    w.mnuAlarmTime->trigger();
    w.txtAlarmTime->setText(u"6:45"_s);
    w.chkAlarmOn->setChecked(true);
    w.cmdAlrmOK->click();
    // Confirming the alarm started Timer2, and it should not run during the save and the checks.
    w.Timer2->stop();
    w.mnuSaveSet->trigger();
    QVERIFY(f.boxes.shown.isEmpty());
    const QByteArray saved = fileBytes(f);
    // Holds the number of lines fixed. A folder such as *Star must not change it.
    QCOMPARE(saved.count("\r\n"), 74);

    // From here on w and d refer to a destroyed window, and only n may be used.
    frmNirp &n = restart(f);
    QVERIFY(n.lblTime->isHidden());
    QVERIFY(!n.Picture1->isHidden());
    QVERIFY(n.mnuAnalog->isChecked());
    QVERIFY(!n.mnuDigital->isChecked());
    QCOMPARE(n.lblTimeSchedule->text(), u" All Day"_s);
    QVERIFY(n.Combo1[0]->isHidden());
    QVERIFY(n.Combo1[1]->isHidden());
    QCOMPARE(n.Combo1[0]->currentText(), u"9"_s);
    QCOMPARE(n.Combo1[1]->currentText(), u"21"_s);
    QCOMPARE(n.state().SchedStart, qint16(9));
    QCOMPARE(n.state().SchedEnd, qint16(21));
    QCOMPARE(n.state().IntervalMin, qint16(15));
    QCOMPARE(checkedItems(n.mnuTimeAnounce), QStringList{u"mnu15Min"_s});
    QCOMPARE(n.lblTimeInterval->text(), u"Time Interval  15min"_s);
    QCOMPARE(n.cmbTimeInt->currentText(), u"15min"_s);
    Languages &l = n.languages();
    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(l.slotItem(i)->isEnabled(), i == 2 || i == 9 || i == 28);
    QCOMPARE(l.slotItem(9)->text(), u"Mine"_s);
    QCOMPARE(l.slotItem(28)->text(), u"Last"_s);
    QCOMPARE(l.slotTypeText(2), u"En"_s);
    QCOMPARE(l.slotTypeText(9), u"Da"_s);
    QCOMPARE(l.slotTypeText(28), u"Th"_s);
    QCOMPARE(l.slotDialogFolder(4), u"Kor2"_s);
    // Key lines begin with "*" as well, so the reader has to take the line after a key as its
    // value whatever it starts with.
    QCOMPARE(l.slotDialogFolder(15), u"*Star"_s);
    QCOMPARE(l.slotDialogFolder(3), u"German"_s);
    QCOMPARE(comboLines(n.cmbLanguage), (QStringList{u"English"_s, u"Mine"_s, u"Last"_s, u"Random"_s}));
    QCOMPARE(n.state().LangFolder, u"Mine"_s);
    QCOMPARE(n.cmbLanguage->currentText(), u"Mine"_s);
    QCOMPARE(checkedItems(n.mnuLanguage), QStringList{u"mnuUser01"_s});
    QVERIFY(n.mnuAlarmOn->isChecked());
    QVERIFY(n.chkAlarmOn->isChecked());
    QCOMPARE(n.state().AlarmTime, u"06:45"_s);
    QCOMPARE(n.lblAlarmTime->text(), u"alarm 06:45"_s);
    // The box was given 6:45 but comes back as 06:45, because the file holds the time in its
    // stored form and not as typed.
    QCOMPARE(n.txtAlarmTime->text(), u"06:45"_s);
    // Saving the restored state writes the same file again.
    n.mnuSaveSet->trigger();
    // A save right after a restore must give the same bytes, otherwise the file would drift with
    // every run.
    QCOMPARE(fileBytes(f), saved);
}

// Covers values that are valid to save but come back changed or count as something else, and an
// alarm that is off but has a time.
void TestSettingsWindow::saveRestartOddValues()
{
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"English"_s));
    typeInto(w.Combo1[0], u"abc"_s); // kept as typed, counts as 0
    w.mnu5Min->trigger();
    w.mnuNothing->trigger();
    w.languages().setSlotTypeText(1, u"Jpn"_s); // three characters: only the last two come back
    w.txtAlarmTime->setText(u"23:05"_s);
    w.mnuAlarmOn->trigger();
    w.mnuAlarmOn->trigger(); // off again, AlarmTime kept
    w.mnuSaveSet->trigger();
    const QByteArray saved = fileBytes(f);
    QCOMPARE(valueAfter(saved, u"*TimeAStart"_s), u"abc"_s);
    QCOMPARE(valueAfter(saved, u"*TimeInterval"_s), u"Nothing"_s);
    // A slot's type is part of its key line: the slot's short name, then oN, then the type. The
    // folder is the value line. On reading, the last two characters of the key are taken as the
    // type, so Jpn comes back as pn.
    QCOMPARE(valueAfter(saved, u"*JapaoNJpn"_s), u"Japanese"_s);
    QCOMPARE(valueAfter(saved, u"*AlrmoN"_s), u"oFF"_s);
    QCOMPARE(valueAfter(saved, u"*AlmTim"_s), u"23:05"_s);

    frmNirp &n = restart(f);
    QVERIFY(!n.lblTime->isHidden());
    QVERIFY(n.mnuDigital->isChecked());
    QCOMPARE(n.lblTimeSchedule->text(), u"  Start  End"_s);
    QVERIFY(!n.Combo1[0]->isHidden());
    QCOMPARE(n.Combo1[0]->currentText(), u"abc"_s);
    QCOMPARE(n.state().SchedStart, qint16(0));
    QCOMPARE(n.state().IntervalMin, qint16(-1));
    QCOMPARE(checkedItems(n.mnuTimeAnounce), QStringList{u"mnuNothing"_s});
    QCOMPARE(n.cmbTimeInt->currentText(), u"Nothing"_s);
    QCOMPARE(n.languages().slotTypeText(1), u"pn"_s);
    QCOMPARE(n.state().LangFolder, u"English"_s);
    QVERIFY(!n.mnuAlarmOn->isChecked());
    QVERIFY(!n.chkAlarmOn->isChecked());
    QCOMPARE(n.lblAlarmTime->text(), u"alarm OFF"_s);
    // The time is saved even with the alarm off, so that switching it on later finds the last one.
    QCOMPARE(n.state().AlarmTime, u"23:05"_s);
    QCOMPARE(n.txtAlarmTime->text(), u"23:05"_s);
}

// The file names the current language by a slot key and not by its caption. Each row gives the key
// expected in the file and the folder and menu mark a new window makes of it.
void TestSettingsWindow::currentLanguageKey_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("typed"); // typed into the language combo before saving; empty: nothing
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("item");
    // Random is no slot of its own and is saved under the key User00.
    QTest::newRow("Random") << languageSettings(threeLanguages, u"User00"_s) << QString() << u"User00"_s << u"Random"_s
                            << u"mnuUser00"_s;
    // A text that matches no caption can't be turned into a key, so Programer is saved, and the
    // next start has that language.
    QTest::newRow("no caption equals it") << languageSettings(threeLanguages, u"English"_s) << u"Klingon"_s
                                          << u"Programer"_s << u"Programer"_s << u"mnuProgramer"_s;
    // The key is found by searching the captions in slot order. Korean and German share a folder
    // here, so the search stops at German, and the mark moves there after the restart.
    QTest::newRow("same folder: German before Korean")
        << languageSettings({{u"Germ"_s, u"En"_s, u"Shared"_s}, {u"Kore"_s, u"Da"_s, u"Shared"_s}}, u"Korean"_s)
        << QString() << u"German"_s << u"Shared"_s << u"mnuGerman"_s;
    // The search covers disabled slots too, so Italian is found and restored although its slot is
    // off.
    QTest::newRow("disabled slot") << QByteArray() << u"Italian"_s << u"Italian"_s << u"Italian"_s << u"mnuItalian"_s;
    QTest::newRow("user slot") << languageSettings({{u"Us20"_s, u"Ch"_s, u"Zh"_s}}, u"User20"_s) << QString()
                               << u"User20"_s << u"Zh"_s << u"mnuUser20"_s;
}

// Saves, checks the key in the file, then restarts and checks what the key turns into. Both halves
// are needed, since writing and reading could be wrong in the same way.
void TestSettingsWindow::currentLanguageKey()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, folder);
    QFETCH(QString, item);
    NirpFixture f;
    frmNirp &w = f.startWith(settings);
    if (!typed.isEmpty())
        w.cmbLanguage->setEditText(typed);
    w.mnuSaveSet->trigger();
    QCOMPARE(valueAfter(fileBytes(f), u"*Language"_s), key);
    frmNirp &n = restart(f);
    QCOMPARE(n.state().LangFolder, folder);
    QCOMPARE(checkedItems(n.mnuLanguage), QStringList{item});
}

void TestSettingsWindow::endSaveSettingWritesAndEnds()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuAnalog->trigger();
    // The spy must exist before the item is triggered, as it counts only the signals sent after it
    // was made.
    QSignalSpy ended(&w, &frmNirp::programEnded);
    w.mnuEndSaveSet->trigger();
    QCOMPARE(ended.size(), 1);
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(valueAfter(fileBytes(f), u"*ClockType"_s), u"Analog"_s);
    frmNirp &n = restart(f);
    QVERIFY(n.mnuAnalog->isChecked());
}

// Each row puts a different obstacle in the way of the save and names words the warning has to
// contain, so that a general message is not enough.
void TestSettingsWindow::endSaveSettingFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words"); // what the warning says beside the file's name
    QTest::newRow("a folder in the way") << u"folder"_s << u"folder"_s;
    // The full disk is imitated by a limit on file size, so the system reports EFBIG, and the
    // warning must carry that error's text.
    QTest::newRow("full disk") << u"full"_s << qt_error_string(EFBIG);
    QTest::newRow("a named pipe") << u"fifo"_s << u"named pipe"_s;
    QTest::newRow("a link to a device") << u"device"_s << u"device"_s;
}

// Every failed save is told, with the file and the reason, changes nothing on disk, and keeps the clock running.
void TestSettingsWindow::endSaveSettingFails()
{
    QFETCH(QString, kind);
    QFETCH(QString, words);
    NirpFixture f;
    frmNirp &w = f.startWith(exampleSettingsFile);
    w.mnuAnalog->trigger();
    const QString ini = f.work.filePath(u"nirp01.ini"_s);
    const QByteArray ini8 = QFile::encodeName(ini);
    // Held in an optional, so that the limit applies only in the row that needs it and can be
    // lifted before the test ends.
    std::optional<FileSizeLimit> full;
    QString device;
    if (kind == u"folder") {
        // The settings file has to go first, because the obstacle takes its name.
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir(f.work.path()).mkdir(u"nirp01.ini"_s));
    } else if (kind == u"full") {
        full.emplace(100);
        QVERIFY(full->isSet());
    } else if (kind == u"fifo") {
        QVERIFY(QFile::remove(ini));
        // Opening a named pipe for writing normally waits until somebody reads it. The save has to
        // notice the pipe beforehand, or the window would hang here.
        QCOMPARE(::mkfifo(ini8.constData(), 0600), 0);
    } else {
        device = scratchDevice(f.work.path());
        QVERIFY(!device.isEmpty());
        QVERIFY(QFile::remove(ini));
        QCOMPARE(::symlink(QFile::encodeName(device).constData(), ini8.constData()), 0);
    }
    // Taken with the obstacle already in place. Hidden and system entries are included because the
    // temporary files of a save begin with a dot, and pipes and devices are listed only as system
    // entries.
    const QStringList before = QDir(f.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    QSignalSpy ended(&w, &frmNirp::programEnded);
    w.mnuEndSaveSet->trigger();
    // No signal means that the program goes on: a failed save must not end it, or the changes
    // would be lost.
    QCOMPARE(ended.size(), 0);
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].kind, u"warning"_s);
    const QString text = f.boxes.shown[0].text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(ini).absoluteFilePath())), qPrintable(text));
    QVERIFY2(text.contains(words), qPrintable(text));
    // The window carries on; "Save Setting" alone reports the same way.
    w.mnuSaveSet->trigger();
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(ended.size(), 0);
    // Lifts the size limit before the folder is examined. In the other rows the optional is empty
    // and this does nothing.
    full.reset();

    QCOMPARE(QDir(f.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    // Looked up only after both saves, so that it shows what is on disk now. Each obstacle must
    // still be what it was: not replaced, not followed and not emptied.
    const QFileInfo after(ini);
    if (kind == u"folder")
        QVERIFY(after.isDir());
    else if (kind == u"full")
        QCOMPARE(fileBytes(f), exampleSettingsFile);
    else if (kind == u"fifo")
        QVERIFY(!after.isSymLink() && !after.isFile() && !after.isDir() && after.exists());
    else
        QCOMPARE(after.symLinkTarget(), device);
}

// Start-up removes the temporary files of saves that an earlier run did not finish, and nothing else.
void TestSettingsWindow::startUpRemovesLeftoversOfKilledSaves()
{
    NirpFixture f;
    f.writeSettings(exampleSettingsFile);
    // The three names separate the two conditions. This one has the pattern of a temporary file
    // and is old, the second has the pattern but is new, and the third is old but has another
    // name. Only the first may go.
    const QString old = f.work.filePath(u".nirp01.ini.nirp-save-Ab3xY9"_s);
    const QString fresh = f.work.filePath(u".nirp01.ini.nirp-save-Cd4zW0"_s);
    const QString other = f.work.filePath(u"nirp01.ini.Ab3xY9"_s);
    for (const QString &p : {old, fresh, other}) {
        QFile file(p);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("*ClockType\r\nAnalog\r\n");
    }
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // The age is set on the old and the other file only. The fresh one keeps the present time, as
    // a save still running in another window would have.
    for (const QString &p : {old, other}) {
        QFile file(p);
        // Changing the file time needs an open file, and ReadWrite opens it without emptying it as
        // WriteOnly would.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    frmNirp &w = f.start();
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(fresh));
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(fileBytes(f), exampleSettingsFile);
    // The leftovers say Analog and the settings file says Digital, so this shows that no leftover
    // was read as settings.
    QVERIFY(w.mnuDigital->isChecked());
}

// Changes two settings, then ends once by the menu and once by closing the window. Both ways send
// programEnded, and neither may touch the file.
void TestSettingsWindow::endWritesNothing()
{
    NirpFixture f;
    frmNirp &w = f.startWith(exampleSettingsFile);
    w.mnuAnalog->trigger();
    w.mnu1Min->trigger();
    QSignalSpy ended(&w, &frmNirp::programEnded);
    w.mnuEnd->trigger();
    QCOMPARE(ended.size(), 1);
    w.close();
    // The count goes on from the first ending, so closing the window adds exactly one signal.
    QCOMPARE(ended.size(), 2);
    QCOMPARE(fileBytes(f), exampleSettingsFile);
    // The next start shows the state of the file, not the changes.
    frmNirp &n = restart(f);
    QVERIFY(n.mnuDigital->isChecked());
    QCOMPARE(n.state().IntervalMin, qint16(30));
}

// Widgets need an application object, which this main creates before it runs the slots.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
