/*
 * Checks the clock's time and date texts: the 12-hour form made by FormatTime12, the pieces cut
 * out of it, the weekday tags, the date caption and the birthday test. Table-driven tests come as
 * a pair: Qt Test runs the slot once for each row its "_data" namesake adds. FormatTime12 also
 * leaves its hours in NirpState, so several tests check that state beside the returned text. Each
 * test makes its own state, and none depends on another having run.
 */
#include "DateCaption.h"
#include "NirpState.h"
#include "TimeText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTimeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatsEveryHour_data();
    void formatsEveryHour();
    void oneAndTwoDigitHoursAgree();
    void rejectsTextsThatAreNoTime_data();
    void rejectsTextsThatAreNoTime();
    void piecesByPosition();
    void weekdayTags_data();
    void weekdayTags();
    void dateCaption_data();
    void dateCaption();
    void birthday();
};

void TestTimeText::formatsEveryHour_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("hour12");
    // The index is the 24-hour hour. Midnight and noon read 12 in the text, yet the expected
    // Hour12 is h % 12, so rows 0 and 12 both expect 0.
    const char *heads[] = {"AM 12", "AM 01", "AM 02", "AM 03", "AM 04", "AM 05", "AM 06", "AM 07",
                           "AM 08", "AM 09", "AM 10", "AM 11", "PM 12", "PM 01", "PM 02", "PM 03",
                           "PM 04", "PM 05", "PM 06", "PM 07", "PM 08", "PM 09", "PM 10", "PM 11"};
    for (int h = 0; h < 24; ++h)
        QTest::addRow("%02d", h) << h << QString::fromLatin1(heads[h]) << h % 12;
}

void TestTimeText::formatsEveryHour()
{
    QFETCH(int, hour);
    QFETCH(QString, head);
    QFETCH(int, hour12);
    NirpState s;
    // Pads the hour to two digits, so 7 gives "07:47:09".
    const QString twoDigit = u"%1:47:09"_s.arg(hour, 2, 10, QChar(u'0'));
    const QString result = FormatTime12(s, twoDigit);
    QCOMPARE(result, head + u":47:09"_s);
    QCOMPARE(result.size(), 11);
    QCOMPARE(int(s.Hour24), hour);
    QCOMPARE(int(s.Hour12), hour12);
    // The clock text the tick builds has no leading zero; the result must not depend on it.
    QCOMPARE(FormatTime12(s, clockText(QTime(hour, 47, 9))), result);
}

void TestTimeText::oneAndTwoDigitHoursAgree()
{
    NirpState s;
    QCOMPARE(FormatTime12(s, u"7:05:30"_s), u"AM 07:05:30"_s);
    QCOMPARE(FormatTime12(s, u"07:05:30"_s), u"AM 07:05:30"_s);
    // Hours and minutes alone are refused, as the "seconds missing" row below shows; appending
    // ":00" makes them a valid time.
    QCOMPARE(FormatTime12(s, u"07:30"_s + u":00"_s), u"AM 07:30:00"_s);
    // The state checks here see what the latest call left behind, so they must stay directly after
    // the call they belong to.
    QCOMPARE(int(s.Hour24), 7);
    QCOMPARE(FormatTime12(s, u"21:59:59"_s), u"PM 09:59:59"_s);
    QCOMPARE(FormatTime12(s, u"22:00:00"_s), u"PM 10:00:00"_s);
    QCOMPARE(FormatTime12(s, u"0:00:00"_s), u"AM 12:00:00"_s);
    QCOMPARE(int(s.Hour12), 0);
    QCOMPARE(FormatTime12(s, u"12:00:00"_s), u"PM 12:00:00"_s);
    QCOMPARE(int(s.Hour24), 12);
    QCOMPARE(int(s.Hour12), 0);
}

void TestTimeText::rejectsTextsThatAreNoTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("design text") << u"Text1:00"_s;
    QTest::newRow("empty") << QString();
    // Hour 24 and minute 60 are the first values past the valid range. The one-digit minute and
    // the three-digit hour have harmless values but the wrong number of digits; only the hour may
    // drop its leading zero.
    QTest::newRow("hour 24") << u"24:00:00"_s;
    QTest::newRow("one-digit minute") << u"7:5:00"_s;
    QTest::newRow("minute 60") << u"07:60:00"_s;
    QTest::newRow("three-digit hour") << u"007:05:00"_s;
    QTest::newRow("seconds missing") << u"07:05"_s;
    QTest::newRow("letters") << u"ab:cd:ef"_s;
    QTest::newRow("negative") << u"-1:00:00"_s;
}

void TestTimeText::rejectsTextsThatAreNoTime()
{
    QFETCH(QString, text);
    NirpState s;
    // Planted before the call so that a refused text which still wrote the hour would be noticed.
    s.Hour24 = 5;
    QCOMPARE(FormatTime12(s, text), u"????????"_s);
    QCOMPARE(int(s.Hour24), 5);
}

void TestTimeText::piecesByPosition()
{
    // The hour sits at indexes 3 and 4, the minute digits at 6 and 7. The differing digits 5 and 9
    // would reveal a mix-up of tens and ones.
    const QString t = u"PM 11:59:00"_s;
    QCOMPARE(hourTextOf(t), u"11"_s);
    QCOMPARE(minTensOf(t), u"5"_s);
    QCOMPARE(minOnesOf(t), u"9"_s);
}

void TestTimeText::weekdayTags_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("tag");
    // Days count from Sunday = 1 to Saturday = 7. Thursday is expected as "Thr", and 0 and 8, just
    // outside the range, get the fallback tag.
    QTest::newRow("1") << 1 << u"(Sun)"_s;
    QTest::newRow("4") << 4 << u"(Wed)"_s;
    QTest::newRow("5") << 5 << u"(Thr)"_s;
    QTest::newRow("7") << 7 << u"(Sat)"_s;
    QTest::newRow("0") << 0 << u"(Lucky Day)"_s;
    QTest::newRow("8") << 8 << u"(Lucky Day)"_s;
}

void TestTimeText::weekdayTags()
{
    QFETCH(int, weekday);
    QFETCH(QString, tag);
    QCOMPARE(weekdayTag(weekday), tag);
}

void TestTimeText::dateCaption_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("caption");
    QTest::newRow("wednesday") << QDate(2025, 10, 22) << u"October 22(Wed)"_s;
    // QDate numbers Sunday 7 while weekdayTag numbers it 1, so this row catches a missing
    // conversion. It also requires the day to be padded to two digits.
    QTest::newRow("sunday, one-digit day") << QDate(2026, 12, 6) << u"December 06(Sun)"_s;
    QTest::newRow("saturday") << QDate(2027, 1, 2) << u"January 02(Sat)"_s;
    QTest::newRow("thursday") << QDate(2026, 12, 24) << u"December 24(Thr)"_s;
}

void TestTimeText::dateCaption()
{
    QFETCH(QDate, date);
    QFETCH(QString, caption);
    // The leading :: is needed because the plain name would find this test method first. The fixed
    // locale keeps the month name independent of the machine.
    QCOMPARE(::dateCaption(date, QLocale(QLocale::English, QLocale::UnitedStates)), caption);
}

// Day and month must both match, so one date misses by the day and one by the month. In the German
// caption only the month is translated; the weekday tag stays English.
void TestTimeText::birthday()
{
    QVERIFY(isBirthday(QDate(2027, 1, 23)));
    QVERIFY(!isBirthday(QDate(2027, 1, 22)));
    QVERIFY(!isBirthday(QDate(2027, 2, 23)));
    // Month names follow the user's locale.
    QCOMPARE(::dateCaption(QDate(2027, 1, 23), QLocale(QLocale::German)), u"Januar 23(Sat)"_s);
}

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
