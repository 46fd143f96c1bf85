// The settings writer: the 74 lines it builds from the window, and that reading them back restores the window.
#include "ExampleFile.h"
#include "FakeSettingsHost.h"
#include "SettingsFile.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using HostSetup = std::function<void(FakeSettingsHost &)>;
// Makes a setup function a value that QTest can store in a data column, so a row of
// languageKey_data can carry code to run on the host and not just text.
Q_DECLARE_METATYPE(HostSetup)

class TestSettingsWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exampleReadAndWrittenBack();
    void startUpState();
    void intervalLine_data();
    void intervalLine();
    void languageKey_data();
    void languageKey();
    void slotLines_data();
    void slotLines();
    void lineBreaksInValuesKeepTheLayout();
    void otherStateSurvivesARestart();

private:
    // Splits the written bytes so that tests can address a line by its index: "a\r\nb\r\n" gives
    // "a" and "b". Each line must end in CR LF. The last piece is dropped and one character is cut
    // from each of the others without looking at it, so bytes with other line ends would lose real
    // text.
    static QList<QByteArray> lines(const QByteArray &file)
    {
        QList<QByteArray> out = file.split('\n');
        out.removeLast(); // after the final line end
        for (QByteArray &l : out)
            l.chop(1); // the CR
        return out;
    }
};

// Compares byte for byte with a fixed file, so a changed key spelling, entry order or line end
// fails here even when reader and writer still agree with each other.
void TestSettingsWriter::exampleReadAndWrittenBack()
{
    FakeSettingsHost host;
    applySettingsBytes(host, exampleSettingsFile);
    QCOMPARE(settingsFileBytes(host), exampleSettingsFile);
}

// Nothing read yet: the window's start-up state. No interval mark, and a current language that no caption
// equals, both take their fallbacks.
void TestSettingsWriter::startUpState()
{
    FakeSettingsHost host;
    QByteArray expected = "*ClockType\r\nDigital\r\n*TimeSchedule\r\n  Start  End\r\n*TimeAStart\r\n6\r\n"
                          "*TimeAEnd\r\n18\r\n*TimeInterval\r\nNothing\r\n"_ba;
    // Each slot starts disabled and gives a key ending in "oFF" and the folder from the table.
    // With 10 lines before the slots and 6 after them, 74 lines means 29 slots of two lines.
    for (const SlotConst &c : slotTable())
        expected +=
            "*" + QString::fromUtf16(c.tag).toUtf8() + "oFF\r\n" + QString::fromUtf16(c.folder).toUtf8() + "\r\n";
    // The alarm time is empty at start-up, yet its value line is still written as a bare CR LF.
    // Leaving it out would give 73 lines.
    expected += "*Language\r\nProgramer\r\n*AlrmoN\r\noFF\r\n*AlmTim\r\n\r\n"_ba;
    const QByteArray written = settingsFileBytes(host);
    QCOMPARE(written, expected);
    QCOMPARE(written.count("\r\n"), 74);
}

void TestSettingsWriter::intervalLine_data()
{
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QByteArray>("line");
    for (const char *name : {"Nothing", "1hour", "1min", "2min", "5min", "10min", "15min", "30min"})
        QTest::addRow("%s", name) << QString::fromLatin1(name) << QByteArray(name);
    QTest::newRow("no mark") << QString() << "Nothing"_ba;
}

void TestSettingsWriter::intervalLine()
{
    QFETCH(QString, checked);
    QFETCH(QByteArray, line);
    FakeSettingsHost host;
    host.checkedInterval = checked;
    // Index 9 is the value below "*TimeInterval", which stands at index 8.
    QCOMPARE(lines(settingsFileBytes(host)).at(9), line);
}

void TestSettingsWriter::languageKey_data()
{
    QTest::addColumn<HostSetup>("setup");
    QTest::addColumn<QByteArray>("key");

    // The lambda keeps f as a bare pointer until languageKey runs the setup, after this function
    // has returned. That works because the rows pass string literals, which live as long as the
    // program.
    auto folder = [](const char *f) {
        return HostSetup([f](FakeSettingsHost &h) { h.LangFolder = QString::fromUtf8(f); });
    };
    QTest::newRow("Japanese") << folder("Japanese") << "Japanese"_ba;
    QTest::newRow("Random") << folder("Random") << "User00"_ba;
    // No slot is enabled here, yet the caption still matches, so the choice of key does not depend
    // on the slot being enabled.
    QTest::newRow("hidden item takes part") << folder("User05") << "User05"_ba;
    QTest::newRow("typed text") << folder("Klingon") << "Programer"_ba;
    QTest::newRow("empty, no empty caption") << folder("") << "Programer"_ba;
    QTest::newRow("same folder twice: first wins") << HostSetup([](FakeSettingsHost &h) {
        h.langSlots[2].caption = u"Same"_s;
        h.langSlots[9].caption = u"Same"_s;
        h.LangFolder = u"Same"_s;
    }) << "English"_ba;
    // Saving compares German before Korean, unlike the announcement's lookup.
    QTest::newRow("German before Korean") << HostSetup([](FakeSettingsHost &h) {
        h.langSlots[4].caption = u"X"_s;
        h.langSlots[3].caption = u"X"_s;
        h.LangFolder = u"X"_s;
    }) << "German"_ba;
    // Together with the next row this fixes where "Random" is compared: after slot 8 (Italian) and
    // before slot 9 (User01).
    QTest::newRow("Random before User01") << HostSetup([](FakeSettingsHost &h) {
        h.langSlots[9].caption = u"Random"_s;
        h.LangFolder = u"Random"_s;
    }) << "User00"_ba;
    QTest::newRow("Italian before Random") << HostSetup([](FakeSettingsHost &h) {
        h.langSlots[8].caption = u"Random"_s;
        h.LangFolder = u"Random"_s;
    }) << "Italian"_ba;
    // An empty folder is compared like any other text and finds slot 12. The fallback "Programer"
    // is for a folder that equals no caption.
    QTest::newRow("empty caption matches empty") << HostSetup([](FakeSettingsHost &h) {
        h.langSlots[12].caption = QString();
        h.LangFolder = QString();
    }) << "User04"_ba;
}

void TestSettingsWriter::languageKey()
{
    QFETCH(HostSetup, setup);
    QFETCH(QByteArray, key);
    FakeSettingsHost host;
    setup(host);
    const QList<QByteArray> l = lines(settingsFileBytes(host));
    // Index 68 is 10 plus two lines for each of the 29 slots. Checking the key line first reports
    // a shifted layout as such, not as a wrong language.
    QCOMPARE(l.at(68), "*Language"_ba);
    QCOMPARE(l.at(69), key);
}

// One slot's two lines: which copy is written for enabled and disabled slots.
void TestSettingsWriter::slotLines_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("keyLine");
    QTest::addColumn<QByteArray>("valueLine");
    QTest::newRow("enabled: caption and type") << 0 << true << u"Ja"_s << "*ProgoNJa"_ba
                                               << "caption"_ba;
    QTest::newRow("enabled: type written in full") << 28 << true << u"Jax"_s << "*Us20oNJax"_ba
                                                   << "caption"_ba;
    QTest::newRow("enabled: empty type") << 6 << true << QString() << "*FrenoN"_ba
                                         << "caption"_ba;
    // The type "Th" is set on the slot but must not appear after "oFF".
    QTest::newRow("disabled: dialog folder") << 11 << false << u"Th"_s << "*Us03oFF"_ba
                                             << "dialog"_ba;
}

void TestSettingsWriter::slotLines()
{
    QFETCH(int, slot);
    QFETCH(bool, enabled);
    QFETCH(QString, type);
    QFETCH(QByteArray, keyLine);
    QFETCH(QByteArray, valueLine);
    FakeSettingsHost host;
    // A reference into the host, so the settings below reach the writer. Caption and dialog folder
    // get different texts, which lets the value line show which of them was written.
    FakeSettingsHost::Slot &s = host.langSlots[size_t(slot)];
    s.enabled = enabled;
    s.caption = u"caption"_s;
    s.dialogFolder = u"dialog"_s;
    s.type = type;
    const QList<QByteArray> l = lines(settingsFileBytes(host));
    QCOMPARE(l.at(10 + 2 * slot), keyLine);
    QCOMPARE(l.at(11 + 2 * slot), valueLine);
}

// A line break typed into a value cannot be stored; writing it would shift or forge the entries after it.
void TestSettingsWriter::lineBreaksInValuesKeepTheLayout()
{
    FakeSettingsHost host;
    host.langSlots[0].enabled = true;
    host.langSlots[0].caption = u"a\r\n*ClockType\nAnalog\rb"_s;
    host.langSlots[0].type = u"J\na"_s;
    host.hourText[0] = u"7\r\n"_s;
    const QByteArray written = settingsFileBytes(host);
    // Equal counts of pairs, CRs and LFs prove that no CR or LF stands outside a pair.
    QCOMPARE(written.count("\r\n"), 74);
    QCOMPARE(written.count('\r'), 74);
    QCOMPARE(written.count('\n'), 74);
    const QList<QByteArray> l = lines(written);
    // Each CR and each LF becomes one space, so "7\r\n" is written as "7" and two spaces.
    QCOMPARE(l.at(5), "7  "_ba);
    QCOMPARE(l.at(10), "*ProgoNJ a"_ba);
    QCOMPARE(l.at(11), "a  *ClockType Analog b"_ba);

    FakeSettingsHost back;
    applySettingsBytes(back, written);
    // Had the breaks survived, the caption would have put a "*ClockType" line and an "Analog" line
    // into the file.
    QVERIFY(back.digital);
    QCOMPARE(back.langSlots[0].caption, u"a  *ClockType Analog b"_s);
}

// A state unlike the example, saved and read into a freshly started window, comes back whole.
void TestSettingsWriter::otherStateSurvivesARestart()
{
    FakeSettingsHost host;
    host.recording = false;
    host.mnuAnalog_Click();
    host.clickIntervalItem(u"1hour"_s);
    host.lblTimeSchedule_Click(); // " All Day"
    host.setHourBoxText(0, u"  9x"_s);
    host.setHourBoxText(1, u"30"_s); // limited to "23"
    host.EnableLangSlot(11, u"ไทย"_s);
    host.setSlotTypeText(11, u"Th"_s);
    // The value has a leading blank and an asterisk, much like a key line. It must come back as a
    // value, with the blank kept.
    host.EnableLangSlot(3, u" *Deutsch"_s);
    host.setSlotTypeText(3, u"Ge"_s);
    host.setSlotDialogFolder(20, u"spare"_s);
    host.clickLanguageItem(-1);
    host.applyAlarmTimeEntry(u"23:59"_s);

    const QByteArray written = settingsFileBytes(host);
    FakeSettingsHost back;
    back.recording = false;
    applySettingsBytes(back, written);
    QVERIFY(!back.digital);
    QCOMPARE(back.IntervalMin, 60);
    QCOMPARE(back.checkedInterval, u"1hour"_s);
    QCOMPARE(back.scheduleCaption, u" All Day"_s);
    QVERIFY(!back.hourBoxesShown);
    QCOMPARE(back.hourText[0], u"  9x"_s);
    QCOMPARE(back.hourText[1], u"23"_s);
    // The number is taken from the front of the text: "  9x" counts as 9, while the box keeps what
    // was typed.
    QCOMPARE(back.SchedStart, 9);
    QCOMPARE(back.SchedEnd, 23);
    QCOMPARE(back.languageList, (QStringList{u" *Deutsch"_s, u"ไทย"_s})); // in file order, not enabling order
    QCOMPARE(back.langSlots[11].type, u"Th"_s);
    QCOMPARE(back.langSlots[3].caption, u" *Deutsch"_s);
    QCOMPARE(back.langSlots[20].dialogFolder, u"spare"_s);
    QVERIFY(!back.langSlots[20].enabled);
    QCOMPARE(back.checkedLanguage, -1);
    QCOMPARE(back.LangFolder, u"Random"_s);
    QVERIFY(!back.alarmOn);
    QCOMPARE(back.AlarmTime, u"23:59"_s);
    // Saving the restored window must give the same bytes, which also covers state not compared
    // one by one above.
    QCOMPARE(settingsFileBytes(back), written);
}

// Runs without a GUI application object, so these tests can use the fake host but no widgets.
QTEST_GUILESS_MAIN(TestSettingsWriter)
#include "tst_settingswriter.moc"
