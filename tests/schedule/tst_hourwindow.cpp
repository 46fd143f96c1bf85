/*
 * Table-driven checks of the schedule rules behind the hour window: which caption a click leaves,
 * which number a typed text stands for, how that number becomes an hour from 0 to 23, and whether
 * a given clock time lies in the window. The stages build on each other, since an hour box reads
 * its text as a leading number, limits it and then rounds it. The captions are state as well as
 * text, because the window check and the toggle both decide by comparing them exactly, blanks
 * included. The functions under test take plain values, so no widget is needed.
 */
#include "HourWindow.h"

#include <QLocale>
#include <QTest>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;

// Qt Test finds the private slots by name and runs each X once for every row that X_data adds.
// Q_OBJECT in a .cpp file needs the .moc include at the end, or the link fails.
class TestHourWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toggle_data();
    void toggle();
    void leadingNumber_data();
    void leadingNumber();
    void hourBox_data();
    void hourBox();
    void decimalPointIgnoresLocale();
    void hourLists();
    void windowRows_data();
    void windowRows();
};

void TestHourWindow::toggle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("toggledTwice");
    const QString window = u"  Start  End"_s;
    const QString allDay = u" All Day"_s;
    QTest::newRow("window off") << window << allDay << false << window;
    QTest::newRow("window on") << allDay << window << true << allDay;
    // A caption that is not exactly the window caption counts as window off, so the first toggle
    // turns the window on and the second gives " All Day", not the text it began with. Two toggles
    // therefore restore only the two known captions.
    QTest::newRow("empty") << QString() << window << true << allDay;
    QTest::newRow("blanks differ") << u"Start  End"_s << window << true << allDay;
    QTest::newRow("All Day without blank") << u"All Day"_s << window << true << allDay;
}

void TestHourWindow::toggle()
{
    QFETCH(QString, caption);
    QFETCH(QString, toggled);
    QFETCH(bool, shown);
    QFETCH(QString, toggledTwice);
    const ScheduleToggle once = toggledSchedule(caption);
    QCOMPARE(once.caption, toggled);
    QCOMPARE(once.hourBoxesShown, shown);
    // The settings reader sets the caption and toggles twice.
    const ScheduleToggle twice = toggledSchedule(once.caption);
    QCOMPARE(twice.caption, toggledTwice);
    // The boxes must be visible exactly when the window caption is, so the expected flag is
    // derived from the caption instead of having its own column.
    QCOMPARE(twice.hourBoxesShown, toggledTwice == u"  Start  End"_s);
}

void TestHourWindow::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("integer") << u"18"_s << 18.0;
    QTest::newRow("leading blanks") << u"  7"_s << 7.0;
    QTest::newRow("leading tab") << u"\t7"_s << 7.0;
    QTest::newRow("plus") << u"+7"_s << 7.0;
    QTest::newRow("minus") << u"-5"_s << -5.0;
    QTest::newRow("fraction") << u"22.6"_s << 22.6;
    QTest::newRow("no integer part") << u".5"_s << 0.5;
    QTest::newRow("trailing point") << u"5."_s << 5.0;
    QTest::newRow("trailing letters") << u"7abc"_s << 7.0;
    QTest::newRow("comma is no point") << u"7,5"_s << 7.0;
    QTest::newRow("second point ends it") << u"1.2.3"_s << 1.2;
    QTest::newRow("exponent") << u"2e1"_s << 20.0;
    QTest::newRow("negative exponent") << u"25E-1"_s << 2.5;
    // An exponent counts only if digits follow it. Otherwise the number ends before the "e", so
    // "1e" is 1 and "3e+x" is 3 rather than 0.
    QTest::newRow("exponent without digits") << u"1e"_s << 1.0;
    QTest::newRow("exponent sign without digits") << u"3e+x"_s << 3.0;
    QTest::newRow("letters") << u"abc"_s << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("point alone") << u"."_s << 0.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("blank after sign") << u"- 5"_s << 0.0;
    QTest::newRow("full-width digits") << u"\uFF17"_s << 0.0;
    // 1e-400 is below the smallest double and must come out as 0. The next row is tiny but
    // representable, so it must not be cut to 0. QCOMPARE compares doubles by relative difference,
    // so an expected 0.0 matches nothing but zero and 1e-43 does not match 0.
    QTest::newRow("underflow") << u"1e-400"_s << 0.0;
    QTest::newRow("long zero fraction") << u"0.0000000000000000000000000000000000000000001"_s << 1e-43;
}

void TestHourWindow::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    // The leading :: is needed because this test method has the same name and would hide the free
    // function.
    QCOMPARE(::leadingNumber(text), number);
}

void TestHourWindow::hourBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("hour");
    QTest::newRow("-5") << u"-5"_s << true << u"0"_s << 0;
    QTest::newRow("30") << u"30"_s << true << u"23"_s << 23;
    // The range is checked before rounding. 23.4 would round to a valid 23, yet it is above 23 and
    // so the text is replaced; 22.6 is in range, keeps its text and still gives hour 23.
    QTest::newRow("23.4 limited unrounded") << u"23.4"_s << true << u"23"_s << 23;
    QTest::newRow("23.5") << u"23.5"_s << true << u"23"_s << 23;
    QTest::newRow("-0.4 limited unrounded") << u"-0.4"_s << true << u"0"_s << 0;
    QTest::newRow("22.6 stays") << u"22.6"_s << false << QString() << 23;
    // Halves go to the even neighbour: 7.5 gives 8, but 6.5 gives 6 and 0.5 gives 0. Rounding
    // halves up would break the last two.
    QTest::newRow("7.5 to even") << u"7.5"_s << false << QString() << 8;
    QTest::newRow("6.5 to even") << u"6.5"_s << false << QString() << 6;
    QTest::newRow("0.5 to even") << u"0.5"_s << false << QString() << 0;
    QTest::newRow("letters stay") << u"abc"_s << false << QString() << 0;
    QTest::newRow("empty") << QString() << false << QString() << 0;
    QTest::newRow("leading blanks") << u"  7"_s << false << QString() << 7;
    QTest::newRow("0") << u"0"_s << false << QString() << 0;
    QTest::newRow("23") << u"23"_s << false << QString() << 23;
    QTest::newRow("minus zero") << u"-0"_s << false << QString() << 0;
    QTest::newRow("exponent in range") << u"2e1"_s << false << QString() << 20;
    QTest::newRow("exponent above") << u"3e1"_s << true << u"23"_s << 23;
    // Beyond the largest double, about 1.8e308, the sign must still pick the limit: 23 for
    // positive, 0 for negative. The rows below reach the same overflow through an exponent too big
    // for a 64-bit integer and through 400 plain digits.
    QTest::newRow("1e400") << u"1e400"_s << true << u"23"_s << 23;
    QTest::newRow("-1e400") << u"-1e400"_s << true << u"0"_s << 0;
    QTest::newRow("huge exponent") << u"9e99999999999999999999"_s << true << u"23"_s << 23;
    QTest::newRow("many digits") << QString(400, u'9') << true << u"23"_s << 23;
    QTest::newRow("many digits negative") << u"-"_s + QString(400, u'9') << true << u"0"_s << 0;
}

void TestHourWindow::hourBox()
{
    QFETCH(QString, text);
    QFETCH(bool, corrected);
    QFETCH(QString, newText);
    QFETCH(int, hour);
    const std::optional<QString> correction = hourBoxCorrection(text);
    QCOMPARE(correction.has_value(), corrected);
    if (corrected) {
        QCOMPARE(*correction, newText);
        // The nested change raised by setting the corrected text finds it in range.
        QVERIFY(!hourBoxCorrection(*correction).has_value());
    }
    const HourBoxChange change = hourBoxChange(text);
    // Comparing the optionals as a whole also covers the rows without a correction, where both
    // must be empty. The hour belongs to the corrected text, so "30" gives 23.
    QCOMPARE(change.correctedText, correction);
    QCOMPARE(int(change.hour), hour);
}

void TestHourWindow::decimalPointIgnoresLocale()
{
    // Qt applications run under the user's C locale; a German one must not turn "," into the decimal point.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale returns null and changes nothing when the locale is not installed. The checks run
    // either way, because the Qt default locale has already been switched; the flag only decides
    // whether the note at the end is printed.
    const bool hasGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QCOMPARE(::leadingNumber(u"7.5"_s), 7.5);
    QCOMPARE(::leadingNumber(u"7,5"_s), 7.0);
    QCOMPARE(int(hourBoxValue(u"7.5"_s)), 8);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    if (!hasGerman)
        qInfo("de_DE.UTF-8 is not installed; only the Qt default locale was switched");
}

void TestHourWindow::hourLists()
{
    const QStringList list = hourBoxList();
    // Position and hour agree, from 0 to 23, and hours below 10 have no leading zero.
    QCOMPARE(list.size(), 24);
    QCOMPARE(list.first(), u"0"_s);
    QCOMPARE(list.at(9), u"9"_s);
    QCOMPARE(list.last(), u"23"_s);
}

void TestHourWindow::windowRows_data()
{
    QTest::addColumn<int>("h");
    // The hour comes separately on a 24-hour scale, while the tick text is in 12-hour form: 17
    // goes with "PM 05:30:00". The text is what supplies the minute.
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("e");
    QTest::addColumn<bool>("allowed");
    const QString win = u"  Start  End"_s;
    const QString allDay = u" All Day"_s;
    // Row 1: no window at all.
    QTest::newRow("all day outside S-E") << 3 << u"AM 03:30:00"_s << allDay << 6 << 18 << true;
    // Row 2.
    QTest::newRow("at S") << 6 << u"AM 06:00:00"_s << win << 6 << 18 << true;
    QTest::newRow("inside") << 17 << u"PM 05:30:00"_s << win << 6 << 18 << true;
    QTest::newRow("before S") << 5 << u"AM 05:30:00"_s << win << 6 << 18 << false;
    // Row 3: over midnight.
    QTest::newRow("over midnight, late") << 23 << u"PM 11:30:00"_s << win << 22 << 6 << true;
    QTest::newRow("over midnight, early") << 5 << u"AM 05:30:00"_s << win << 22 << 6 << true;
    // With S later than E the window wraps: 23 is at or after 22 and 5 is before 6, so both are
    // allowed, while 12 is neither.
    QTest::newRow("over midnight, day") << 12 << u"PM 12:00:00"_s << win << 22 << 6 << false;
    // Row 4: the end hour only at its minute 00.
    QTest::newRow("E:00") << 18 << u"PM 06:00:01"_s << win << 6 << 18 << true;
    // Hour 18 is the end hour, so 06:30 is already outside, whereas 06:00:01 in the row above is
    // allowed because seconds do not count.
    QTest::newRow("E:30") << 18 << u"PM 06:30:00"_s << win << 6 << 18 << false;
    QTest::newRow("over midnight E:00") << 6 << u"AM 06:00:00"_s << win << 22 << 6 << true;
    QTest::newRow("over midnight E:10") << 6 << u"AM 06:10:00"_s << win << 22 << 6 << false;
    // Equal hours do not mean a full day. Only minute 00 of that hour is left, so 09:00 passes,
    // and 09:30 and 10:00 do not.
    QTest::newRow("S = E at E:00") << 9 << u"AM 09:00:00"_s << win << 9 << 9 << true;
    QTest::newRow("S = E at E:30") << 9 << u"AM 09:30:00"_s << win << 9 << 9 << false;
    QTest::newRow("S = E other hour") << 10 << u"AM 10:00:00"_s << win << 9 << 9 << false;
    // Any caption but " All Day" keeps the window.
    QTest::newRow("empty caption") << 3 << u"AM 03:00:00"_s << QString() << 6 << 18 << false;
    QTest::newRow("All Day without blank") << 3 << u"AM 03:00:00"_s << u"All Day"_s << 6 << 18 << false;
    // A short text cannot read a minute and must not crash.
    QTest::newRow("short tick text") << 18 << u"PM 06"_s << win << 6 << 18 << false;
}

void TestHourWindow::windowRows()
{
    QFETCH(int, h);
    QFETCH(QString, tick);
    QFETCH(QString, caption);
    QFETCH(int, s);
    QFETCH(int, e);
    QFETCH(bool, allowed);
    // The columns hold int because that is simple to write in a row; the casts narrow them to the
    // 16-bit hours passed here.
    QCOMPARE(hourWindowAllows(qint16(h), tick, caption, qint16(s), qint16(e)), allowed);
}

// No application object is created, so nothing in these tests may depend on one.
QTEST_APPLESS_MAIN(TestHourWindow)
#include "tst_hourwindow.moc"
