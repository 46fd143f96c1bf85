// The settings reader: how lines and entries are found, and what every entry replays on the window.
#include "ExampleFile.h"
#include "FakeSettingsHost.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Feeds settings bytes into a FakeSettingsHost and compares either the operations it recorded or
// the state it ended in. The tests on entries, odd inputs and the size bound compare the exact
// operation list, in order; the others look at fields such as captions, flags and times. Most rows
// go through applySettingsBytes from memory, while oddInputs and exampleFileState write a real
// file and go through LoadSettings. A function ending in _data fills the rows for the test of the
// same name, and each test run builds its own host, so nothing carries over from row to row.
class TestSettingsReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entries_data();
    void entries();
    void oddInputs_data();
    void oddInputs();
    void exampleFileState();
    void timeScheduleEndsAsToggled_data();
    void timeScheduleEndsAsToggled();
    void alarmEntries_data();
    void alarmEntries();
    void longValueLineIsCut();
    void bytesPastTheBoundAreNotRead_data();
    void bytesPastTheBoundAreNotRead();

private:
    // The caller writes the star as part of the key. Both lines end in CR LF, so entry("*AlmTim",
    // "7:30") gives "*AlmTim\r\n7:30\r\n" and several entries can be joined with + into one file.
    static QByteArray entry(const char *key, const QByteArray &value) { return key + "\r\n"_ba + value + "\r\n"_ba; }
    // A literal with NUL bytes in it, kept whole.
    template <size_t N> static QByteArray bytes(const char (&s)[N]) { return QByteArray(s, N - 1); }
};

// Each row: file contents and the exact operations they replay, in order.
void TestSettingsReader::entries_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("ops");

    QTest::newRow("clock digital") << entry("*ClockType", "Digital") << QStringList{u"mnuDigital_Click"_s};
    QTest::newRow("clock analog") << entry("*ClockType", "Analog") << QStringList{u"mnuAnalog_Click"_s};
    // Clock values must match exactly. Another case or a trailing blank replays nothing, rather
    // than falling back to one of the two clocks.
    QTest::newRow("clock value case-sensitive") << entry("*ClockType", "analog") << QStringList{};
    QTest::newRow("clock value with blank") << entry("*ClockType", "Analog ") << QStringList{};
    // A key is known by its leading characters: "*ClockT" is enough and what follows it is
    // ignored, while "*Clock", one character shorter, matches nothing.
    QTest::newRow("match key alone") << entry("*ClockT", "Analog") << QStringList{u"mnuAnalog_Click"_s};
    QTest::newRow("key line longer") << entry("*ClockTypeWhatever", "Analog") << QStringList{u"mnuAnalog_Click"_s};
    QTest::newRow("key line too short") << entry("*Clock", "Analog") << QStringList{};
    QTest::newRow("key case-sensitive") << entry("*clockType", "Analog") << QStringList{};

    const char *intervals[] = {"Nothing", "1hour", "1min", "2min", "5min", "10min", "15min", "30min"};
    for (const char *name : intervals)
        QTest::addRow("interval %s", name)
            << entry("*TimeInterval", name) << QStringList{u"clickIntervalItem(%1)"_s.arg(QLatin1StringView(name))};
    // Unlike an unknown clock value, an unknown interval is not ignored: "3min", "1Hour" and the
    // empty value each click the Nothing item.
    QTest::newRow("interval unknown") << entry("*TimeInterval", "3min") << QStringList{u"clickIntervalItem(Nothing)"_s};
    QTest::newRow("interval wrong case") << entry("*TimeInterval", "1Hour")
                                         << QStringList{u"clickIntervalItem(Nothing)"_s};
    QTest::newRow("interval empty") << entry("*TimeInterval", "") << QStringList{u"clickIntervalItem(Nothing)"_s};

    // The label is clicked twice after its caption is set, whatever the value was. What the two
    // toggles leave behind is checked in timeScheduleEndsAsToggled.
    QTest::newRow("schedule in force") << entry("*TimeSchedule", "  Start  End")
                                       << QStringList{u"setTimeScheduleCaption(  Start  End)"_s,
                                                      u"lblTimeSchedule_Click"_s, u"lblTimeSchedule_Click"_s};
    QTest::newRow("schedule empty value")
        << entry("*TimeSchedule", "")
        << QStringList{u"setTimeScheduleCaption()"_s, u"lblTimeSchedule_Click"_s, u"lblTimeSchedule_Click"_s};

    // Box 0 takes the start hour and box 1 the end hour. The text is handed on unparsed, so "  9x"
    // arrives with its blanks and its stray letter.
    QTest::newRow("start hour") << entry("*TimeAStart", "7") << QStringList{u"setHourBoxText(0,7)"_s};
    QTest::newRow("end hour") << entry("*TimeAEnd", "22") << QStringList{u"setHourBoxText(1,22)"_s};
    QTest::newRow("hour leading blanks kept") << entry("*TimeAEnd", "  9x") << QStringList{u"setHourBoxText(1,  9x)"_s};

    // A slot key is a star, a four-character tag, the state "oN" or "oF", and for "oN" a type.
    // "*ProgoNJa" is tag "Prog", which is slot 0, switched on with type "Ja".
    QTest::newRow("slot on") << entry("*ProgoNJa", "Programer")
                             << QStringList{u"EnableLangSlot(0,Programer)"_s, u"setSlotTypeText(0,Ja)"_s};
    // The type is simply the last two characters of the key line, so with nothing after the state
    // it is the "oN" itself.
    QTest::newRow("slot on without type")
        << entry("*ProgoN", "Programer") << QStringList{u"EnableLangSlot(0,Programer)"_s, u"setSlotTypeText(0,oN)"_s};
    // Only the last two characters count, so the "x" before "En" is dropped. User tags start at
    // slot 9, which puts "Us20" at 9 + 19 = 28.
    QTest::newRow("slot on long type: last two")
        << entry("*Us20oNxEn", "Mine") << QStringList{u"EnableLangSlot(28,Mine)"_s, u"setSlotTypeText(28,En)"_s};
    // An empty folder does not stop the slot from being enabled; the host receives the empty text.
    QTest::newRow("slot on empty folder")
        << entry("*Us01oNTh", "") << QStringList{u"EnableLangSlot(9,)"_s, u"setSlotTypeText(9,Th)"_s};
    // An off entry only hands over the folder for the dialog: there is no EnableLangSlot and no
    // type. "oF" is enough, so the second F may be absent.
    QTest::newRow("slot off") << entry("*GermoFF", "German") << QStringList{u"setSlotDialogFolder(3,German)"_s};
    QTest::newRow("slot off short key") << entry("*ItaloF", "Italiano")
                                        << QStringList{u"setSlotDialogFolder(8,Italiano)"_s};
    QTest::newRow("slot off leading blank") << entry("*Us10oFF", " x") << QStringList{u"setSlotDialogFolder(18, x)"_s};
    QTest::newRow("slot unknown tag") << entry("*Us21oNEn", "X") << QStringList{};
    QTest::newRow("slot tag case-sensitive") << entry("*progoNJa", "X") << QStringList{};
    QTest::newRow("slot state case-sensitive") << entry("*ProgONJa", "X") << QStringList{};
    // A byte order mark is dropped at the start of the file only; here it stays in the value as
    // U+FEFF. The literal is split because the F of "French" is a hex digit and would otherwise be
    // read as part of the \xBF escape.
    QTest::newRow("value line beginning with a byte order mark")
        << entry("*FrenoNFr", "\xEF\xBB\xBF"
                              "French")
        << QStringList{u"EnableLangSlot(6,\uFEFFFrench)"_s, u"setSlotTypeText(6,Fr)"_s};
    // The line after a key is its value even if it looks like a key, so "*ClockType" becomes the
    // folder name here.
    QTest::newRow("value line beginning with *")
        << entry("*FrenoNFr", "*ClockType")
        << QStringList{u"EnableLangSlot(6,*ClockType)"_s, u"setSlotTypeText(6,Fr)"_s};

    // Names that match nothing, including a wrong case, a trailing blank or the number 21, select
    // item 0. "User00" is the exception and passes -1. User01 to User20 map to items 9 to 28, as
    // the slots do.
    const struct
    {
        const char *value;
        int item;
    } languages[] = {{"Programer", 0}, {"Japanese", 1}, {"German", 3}, {"Italian", 8}, {"User01", 9}, {"User20", 28},
                     {"User00", -1},   {"Random", 0},   {"user00", 0}, {"User21", 0},  {"", 0},       {"English ", 0}};
    for (const auto &l : languages)
        QTest::addRow("language '%s'", l.value)
            << entry("*Language", l.value) << QStringList{u"clickLanguageItem(%1)"_s.arg(l.item)};

    // The value is compared without regard to case, although the "oN" inside the key is not, as
    // the row "alarm key case-sensitive" shows.
    for (const char *on : {"oN", "on", "On", "ON"})
        QTest::addRow("alarm %s", on) << entry("*AlrmoN", on) << QStringList{u"mnuAlarmOn_Click"_s};
    // Any other value replays nothing at all, not even a switching off. The click toggles, so
    // replaying it here would turn the alarm on.
    for (const char *off : {"oFF", "off", "OFF", "", " oN", "yes"})
        QTest::addRow("alarm '%s' ignored", off) << entry("*AlrmoN", off) << QStringList{};
    QTest::newRow("alarm key case-sensitive") << entry("*AlrmON", "oN") << QStringList{};
    // The reader passes the time as written. The leading zero that alarmEntries expects is added
    // after this call.
    QTest::newRow("alarm time") << entry("*AlmTim", "7:30") << QStringList{u"applyAlarmTimeEntry(7:30)"_s};

    // Only a star in the first column starts an entry, so "  *indented" is free text and does not
    // swallow the line after it.
    QTest::newRow("free text between entries") << "note\r\n\r\n  *indented\r\n"_ba + entry("*ClockType", "Analog") +
                                                      "more text\r\n"_ba + entry("*AlmTim", "07:30")
                                               << QStringList{u"mnuAnalog_Click"_s, u"applyAlarmTimeEntry(07:30)"_s};
    // The unknown key still takes the next line as its value, so "*ClockType" is consumed and "Analog" skipped.
    QTest::newRow("unknown key consumes its value line")
        << "*Unknown\r\n"_ba + entry("*ClockType", "Analog") << QStringList{};
    // The lone star takes "*ClockType" as its value, which leaves "Analog" behind as free text.
    QTest::newRow("lone star is a key line") << "*\r\n*ClockType\r\nAnalog\r\n"_ba << QStringList{};
    QTest::newRow("entries in file order")
        << entry("*Language", "English") + entry("*EngloNEn", "Eng")
        << QStringList{u"clickLanguageItem(2)"_s, u"EnableLangSlot(2,Eng)"_s, u"setSlotTypeText(2,En)"_s};
}

void TestSettingsReader::entries()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, ops);
    // The host records operations unless told otherwise, which the comparison of ops below relies
    // on.
    FakeSettingsHost host;
    applySettingsBytes(host, file);
    QCOMPARE(host.ops, ops);
}

// Files that are damaged, strangely ended or absent. Rows with an empty "kind" write `file` to nirp01.ini.
void TestSettingsReader::oddInputs_data()
{
    // The kind "missing" creates nothing and "folder" makes a directory named nirp01.ini. Both
    // must leave the host without a single operation.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("ops");

    const QStringList analog{u"mnuAnalog_Click"_s};
    const QStringList analogThenTime{u"mnuAnalog_Click"_s, u"applyAlarmTimeEntry(07:30)"_s};

    QTest::newRow("missing file") << u"missing"_s << QByteArray() << QStringList{};
    QTest::newRow("a folder of that name") << u"folder"_s << QByteArray() << QStringList{};
    QTest::newRow("empty file") << QString() << QByteArray() << QStringList{};
    // A key needs a line after it. A line end that closes the file does not open one more empty
    // line, so this row and the next replay nothing.
    QTest::newRow("key line last, no line end") << QString() << "*ClockType"_ba << QStringList{};
    QTest::newRow("key line last, with line end") << QString() << "*ClockType\r\n"_ba << QStringList{};
    // Here the second CR LF does end a line of its own, so the value exists and is empty.
    QTest::newRow("empty last value line")
        << QString() << "*AlmTim\r\n\r\n"_ba << QStringList{u"applyAlarmTimeEntry()"_s};
    QTest::newRow("value without line end") << QString() << "*ClockType\r\nAnalog"_ba << analog;
    QTest::newRow("lone LF") << QString() << "*ClockType\nAnalog\n*AlmTim\n07:30\n"_ba << analogThenTime;
    QTest::newRow("lone CR") << QString() << "*ClockType\rAnalog\r*AlmTim\r07:30\r"_ba << analogThenTime;
    QTest::newRow("mixed line ends") << QString() << "*ClockType\r\nAnalog\n*AlmTim\r07:30"_ba << analogThenTime;
    // LF CR is two line ends, so the value is the empty line between them.
    QTest::newRow("LF CR") << QString() << "*AlmTim\n\r07:30\r\n"_ba << QStringList{u"applyAlarmTimeEntry()"_s};
    // The first CR ends the key line and the CR LF after it ends an empty value line; "07:30" is
    // then free text.
    QTest::newRow("CR CR LF") << QString() << "*AlmTim\r\r\n07:30\r\n"_ba << QStringList{u"applyAlarmTimeEntry()"_s};
    // The literal is split after the \0 because the digits "30" would otherwise join the octal
    // escape. bytes() keeps what follows the NUL, which a plain char pointer would lose.
    QTest::newRow("NUL in value") << QString()
                                  << bytes("*AlmTim\r\n07\0"
                                           "30\r\n")
                                  << QStringList{u"applyAlarmTimeEntry(07"_s + QChar(0) + u"30)"_s};
    // A NUL is an ordinary character: it breaks the match with "*ClockT" here, and in the next row
    // it keeps the star out of the first column.
    QTest::newRow("NUL in key") << QString() << bytes("*Clock\0Type\r\nAnalog\r\n") << QStringList{};
    QTest::newRow("NUL before star") << QString() << bytes("\0*ClockType\r\nAnalog\r\n") << QStringList{};
    // Each undecodable byte becomes one U+FFFD, and the text after it is kept. The literal is
    // split because "a" and "b" are hex digits.
    QTest::newRow("invalid UTF-8 in value")
        << QString()
        << "*ProgoNJa\r\n\xff\xfe"
           "ab\r\n"_ba
        << QStringList{u"EnableLangSlot(0,\uFFFD\uFFFDab)"_s, u"setSlotTypeText(0,Ja)"_s};
    QTest::newRow("invalid UTF-8 in tail") << QString() << "*ProgoNJ\xff\r\nX\r\n"_ba
                                           << QStringList{u"EnableLangSlot(0,X)"_s, u"setSlotTypeText(0,J\uFFFD)"_s};
    QTest::newRow("UTF-8 folder") << QString() << "*JapaoNJa\r\n\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n"_ba
                                  << QStringList{u"EnableLangSlot(1,日本語)"_s, u"setSlotTypeText(1,Ja)"_s};
    // The emoji takes two UTF-16 units in a QString but counts as one character of the type.
    // Taking the last two units would lose the "J" and give the emoji alone.
    QTest::newRow("tail outside the BMP") << QString() << "*ProgoNJ\xf0\x9f\x98\x80\r\nX\r\n"_ba
                                          << QStringList{u"EnableLangSlot(0,X)"_s, u"setSlotTypeText(0,J😀)"_s};
    // If the mark were not dropped, the star would not be first on its line and the entry would be
    // missed.
    QTest::newRow("byte-order mark") << QString() << "\xef\xbb\xbf*ClockType\r\nAnalog\r\n"_ba << analog;

    // The entry at the front must be applied and the one at the back not, so this row holds only
    // while MaxSettingsFileBytes is below about 10 MB. The filler has a star in mid-line, which
    // must not count as a key.
    QByteArray big = "*ClockType\r\nAnalog\r\n"_ba;
    const QByteArray filler = "free text that is no entry, *not a key\r\n"_ba;
    while (big.size() < 10 * 1000 * 1000)
        big += filler;
    big += "*AlmTim\r\n07:30\r\n"_ba; // lies past the bound
    QTest::newRow("10 MB file") << QString() << big << analog;

    // However long a key line is, its front still selects the entry and its real end still
    // supplies the type, so cutting it the way long value lines are cut would break the second of
    // these rows.
    const QByteArray longLine(1000 * 1000, 'y');
    QTest::newRow("1 MB key line") << QString() << "*ClockType"_ba + longLine + "\r\nAnalog\r\n"_ba << analog;
    QTest::newRow("1 MB key line, type from its end")
        << QString() << "*ProgoN"_ba + longLine + "En\r\nX\r\n"_ba
        << QStringList{u"EnableLangSlot(0,X)"_s, u"setSlotTypeText(0,En)"_s};
    QTest::newRow("1 MB free line") << QString() << longLine + "\r\n*ClockType\r\nAnalog\r\n"_ba << analog;
    // A million lone CRs are a million empty free lines, which must be passed over without losing
    // the entry behind them.
    QTest::newRow("1 MB of line ends") << QString() << QByteArray(1000 * 1000, '\r') + "*ClockType\nAnalog"_ba
                                       << analog;
    // The stars form one unknown key line, which takes "*ClockType" as its value; "Analog" is then
    // free text.
    QTest::newRow("1 MB of stars") << QString() << QByteArray(1000 * 1000, '*') + "\r\n*ClockType\r\nAnalog\r\n"_ba
                                   << QStringList{};
}

void TestSettingsReader::oddInputs()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, ops);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(u"nirp01.ini"_s));
    } else if (kind.isEmpty()) {
        // The file object ends with this block, which flushes and closes it before LoadSettings
        // opens the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(file), file.size());
    }
    FakeSettingsHost host;
    LoadSettings(host, path);
    QCOMPARE(host.ops, ops);
}

// The whole example file leaves the window in the state it describes.
void TestSettingsReader::exampleFileState()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath(u"nirp01.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(exampleSettingsFile);
    f.close();
    // The file is opened by its bare name in the working folder.
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back straight after the load.
    // A failing check returns from the function at once and would otherwise leave later tests in a
    // folder that has been deleted.
    QVERIFY(QDir::setCurrent(dir.path()));
    FakeSettingsHost host;
    LoadSettings(host);
    QDir::setCurrent(before);

    QVERIFY(host.digital);
    QCOMPARE(host.scheduleCaption, u"  Start  End"_s);
    QVERIFY(host.hourBoxesShown);
    QCOMPARE(host.SchedStart, 7);
    QCOMPARE(host.SchedEnd, 22);
    QCOMPARE(host.IntervalMin, 30);
    QCOMPARE(host.intervalLabel, u"Time Interval  30min"_s);
    // The list holds just the enabled slots, 0 to 2. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(host.languageList, (QStringList{u"Programer"_s, u"Japanese"_s, u"English"_s}));
    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(host.langSlots[size_t(i)].enabled, i < 3);
    QCOMPARE(host.langSlots[2].type, u"En"_s);
    // A slot that is off still remembers its folder for the dialog and shows it as caption.
    QCOMPARE(host.langSlots[3].dialogFolder, u"German"_s);
    QCOMPARE(host.langSlots[3].caption, u"German"_s);
    // With no folder stored, the caption is the slot's own name, "User01" for slot 9.
    QCOMPARE(host.langSlots[9].dialogFolder, QString());
    QCOMPARE(host.langSlots[9].caption, u"User01"_s);
    QCOMPARE(host.checkedLanguage, 1);
    QCOMPARE(host.LangFolder, u"Japanese"_s);
    QVERIFY(host.alarmOn);
    QCOMPARE(host.AlarmTime, u"07:30"_s);
    QCOMPARE(host.alarmLabel, u"alarm 07:30"_s);
    QCOMPARE(host.txtAlarmTime, u"07:30"_s);
}

void TestSettingsReader::timeScheduleEndsAsToggled_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    // The caption survives the two clicks only when it matches to the blank. The empty value and
    // the one lacking the leading blanks both end as " All Day" with the hour boxes hidden.
    QTest::newRow("in force") << "  Start  End"_ba << u"  Start  End"_s << true;
    QTest::newRow("all day") << " All Day"_ba << u" All Day"_s << false;
    QTest::newRow("empty") << QByteArray() << u" All Day"_s << false;
    QTest::newRow("blanks trimmed") << "Start  End"_ba << u" All Day"_s << false;
}

void TestSettingsReader::timeScheduleEndsAsToggled()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    FakeSettingsHost host;
    applySettingsBytes(host, entry("*TimeSchedule", value));
    QCOMPARE(host.scheduleCaption, caption);
    QCOMPARE(host.hourBoxesShown, shown);
}

void TestSettingsReader::alarmEntries_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("alarmTime");

    // The switch and the time may come in either order and give the same label, and "7:30" is
    // stored as "07:30".
    QTest::newRow("switch then time") << entry("*AlrmoN", "oN") + entry("*AlmTim", "7:30") << true << u"alarm 07:30"_s
                                      << u"07:30"_s;
    QTest::newRow("time then switch") << entry("*AlmTim", "7:30") + entry("*AlrmoN", "ON") << true << u"alarm 07:30"_s
                                      << u"07:30"_s;
    // Each "oN" entry is a click on a toggle, so the second one turns the alarm off again. The
    // time is still taken over.
    QTest::newRow("two oN toggle back") << entry("*AlrmoN", "oN") + entry("*AlrmoN", "on") + entry("*AlmTim", "07:30")
                                        << false << u"alarm OFF"_s << u"07:30"_s;
    QTest::newRow("off stays off") << entry("*AlrmoN", "oFF") + entry("*AlmTim", "07:30") << false << u"alarm OFF"_s
                                   << u"07:30"_s;
}

void TestSettingsReader::alarmEntries()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QFETCH(QString, label);
    QFETCH(QString, alarmTime);
    FakeSettingsHost host;
    applySettingsBytes(host, file);
    QCOMPARE(host.alarmOn, on);
    QCOMPARE(host.alarmLabel, label);
    QCOMPARE(host.AlarmTime, alarmTime);
    QCOMPARE(host.txtAlarmTime, alarmTime);
}

// A value line is cut at the bound, counted in characters; the next line is read as usual.
void TestSettingsReader::longValueLineIsCut()
{
    FakeSettingsHost host;
    host.recording = false;
    // The second entry shows that the reader skips to the real end of the long line: were the
    // cut-off rest taken as further lines, the reading after it could go astray.
    applySettingsBytes(host, entry("*ProgoNJa", QByteArray(1000 * 1000, 'x')) + entry("*ClockType", "Analog"));
    QCOMPARE(host.langSlots[0].caption, QString(MaxSettingsLineChars, u'x'));
    QVERIFY(!host.digital);

    // Each character is three bytes in UTF-8, so a bound counted in bytes would keep only a third
    // of the expected text. Five more than the bound are supplied to force a cut.
    QByteArray wide;
    for (qsizetype i = 0; i < MaxSettingsLineChars + 5; ++i)
        wide += "\xe6\x97\xa5";
    FakeSettingsHost host2;
    host2.recording = false;
    applySettingsBytes(host2, entry("*ProgoFF", wide));
    QCOMPARE(host2.langSlots[0].dialogFolder, QString(MaxSettingsLineChars, u'日'));
}

void TestSettingsReader::bytesPastTheBoundAreNotRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("ops");
    // The value line ends exactly at the bound; "99" beyond it is not part of the value.
    const QByteArray entryAtEnd = "\r\n*AlmTim\r\n07:30"_ba;
    // The filler is sized so that filler and entry together are exactly MaxSettingsFileBytes long.
    // Reading on would give "07:3099". The CR LF at the front of the entry ends the filler line,
    // so that the star stands first.
    QTest::newRow("value ends at the bound")
        << QByteArray(MaxSettingsFileBytes - entryAtEnd.size(), '-') + entryAtEnd + "99\r\n"_ba
        << QStringList{u"applyAlarmTimeEntry(07:30)"_s};
    // The key line ends at the bound, so inside it the key line is the last line and is dropped.
    const QByteArray keyAtEnd = "\r\n*AlmTim\r\n"_ba;
    QTest::newRow("value past the bound")
        << QByteArray(MaxSettingsFileBytes - keyAtEnd.size(), '-') + keyAtEnd + "07:30\r\n"_ba << QStringList{};
}

void TestSettingsReader::bytesPastTheBoundAreNotRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, ops);
    FakeSettingsHost host;
    // The bound is enforced in applySettingsBytes itself, not only where a file is read from disk.
    applySettingsBytes(host, file);
    QCOMPARE(host.ops, ops);
}

QTEST_GUILESS_MAIN(TestSettingsReader)
#include "tst_settingsreader.moc"
