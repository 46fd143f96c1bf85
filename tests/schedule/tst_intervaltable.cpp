/*
 * Checks the fixed table of announcement intervals and the lookups into it. A menu name or a combo
 * text is turned into a table index, and the index into the full set of values a choice writes
 * back: mark, minutes, label and combo text. The two lookups treat unknown input differently, as a
 * combo text falls back to the Nothing item while a menu name gives -1. Since a choice sets the
 * combo text, which leads to another lookup, both routes must agree on the index.
 */
#include "IntervalTable.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestIntervalTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemsInMenuOrder();
    void comboRule_data();
    void comboRule();
    void operationWritesBack_data();
    void operationWritesBack();
    void menuNames();
};

void TestIntervalTable::itemsInMenuOrder()
{
    struct Row
    {
        QString menu, name;
        int minutes;
    };
    // The position in this array is the index used everywhere else. The digits in a menu name are
    // not always the minutes: mnu0Min is the 60-minute item and stands before mnu1Min. Nothing has
    // -1 minutes.
    const Row expected[] = {
        {u"mnuNothing"_s, u"Nothing"_s, -1}, {u"mnu0Min"_s, u"1hour"_s, 60},  {u"mnu1Min"_s, u"1min"_s, 1},
        {u"mnu2Min"_s, u"2min"_s, 2},        {u"mnu5Min"_s, u"5min"_s, 5},    {u"mnu10Min"_s, u"10min"_s, 10},
        {u"mnu15Min"_s, u"15min"_s, 15},     {u"mnu30Min"_s, u"30min"_s, 30},
    };
    // The sizes are compared first, so a row added to the table without one here fails before the
    // rows are compared.
    QCOMPARE(intervalItems().size(), std::size(expected));
    for (int i = 0; i < IntervalCount; ++i) {
        QCOMPARE(QStringView(intervalItem(i).menuName).toString(), expected[i].menu);
        QCOMPARE(QStringView(intervalItem(i).name).toString(), expected[i].name);
        QCOMPARE(int(intervalItem(i).minutes), expected[i].minutes);
    }
}

void TestIntervalTable::comboRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("menu");
    QTest::newRow("1hour") << u"1hour"_s << u"mnu0Min"_s;
    QTest::newRow("1min") << u"1min"_s << u"mnu1Min"_s;
    QTest::newRow("2min") << u"2min"_s << u"mnu2Min"_s;
    QTest::newRow("5min") << u"5min"_s << u"mnu5Min"_s;
    QTest::newRow("10min") << u"10min"_s << u"mnu10Min"_s;
    QTest::newRow("15min") << u"15min"_s << u"mnu15Min"_s;
    QTest::newRow("30min") << u"30min"_s << u"mnu30Min"_s;
    QTest::newRow("Nothing") << u"Nothing"_s << u"mnuNothing"_s;
    QTest::newRow("empty") << QString() << u"mnuNothing"_s;
    // Combo text can be any string, so only an exact name selects an interval. Half-edited text
    // such as "30mi", another case, or an extra blank all mean Nothing.
    QTest::newRow("one char deleted") << u"30mi"_s << u"mnuNothing"_s;
    QTest::newRow("case matters") << u"1Hour"_s << u"mnuNothing"_s;
    QTest::newRow("leading blank") << u" 5min"_s << u"mnuNothing"_s;
    QTest::newRow("trailing blank") << u"5min "_s << u"mnuNothing"_s;
    QTest::newRow("minutes as number") << u"60"_s << u"mnuNothing"_s;
    QTest::newRow("menu name is no name") << u"mnu5Min"_s << u"mnuNothing"_s;
}

void TestIntervalTable::comboRule()
{
    QFETCH(QString, text);
    QFETCH(QString, menu);
    // Comparing the menu name instead of the index keeps these rows valid if the items are
    // reordered.
    QCOMPARE(QStringView(intervalItem(intervalIndexForComboText(text)).menuName).toString(), menu);
}

void TestIntervalTable::operationWritesBack_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("minutes");
    // The label is "Time Interval", two blanks and the item's name.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("combo");
    QTest::newRow("Nothing") << u"mnuNothing"_s << -1 << u"Time Interval  Nothing"_s << u"Nothing"_s;
    QTest::newRow("1hour") << u"mnu0Min"_s << 60 << u"Time Interval  1hour"_s << u"1hour"_s;
    QTest::newRow("1min") << u"mnu1Min"_s << 1 << u"Time Interval  1min"_s << u"1min"_s;
    QTest::newRow("5min") << u"mnu5Min"_s << 5 << u"Time Interval  5min"_s << u"5min"_s;
    QTest::newRow("30min") << u"mnu30Min"_s << 30 << u"Time Interval  30min"_s << u"30min"_s;
}

void TestIntervalTable::operationWritesBack()
{
    QFETCH(QString, menu);
    QFETCH(int, minutes);
    QFETCH(QString, label);
    QFETCH(QString, combo);
    // The index is looked up rather than listed in the rows, so the same value can be compared
    // with the checked item and with the way back from the combo text.
    const int index = intervalIndexForMenuName(menu);
    const IntervalOperation op = intervalOperation(index);
    QCOMPARE(op.checkedIndex, index);
    QCOMPARE(int(op.intervalMin), minutes);
    QCOMPARE(op.labelText, label);
    QCOMPARE(op.comboText, combo);
    // The combo text it sets raises the combo's change, which must perform the same item again, so the
    // nesting ends after one level.
    QCOMPARE(intervalIndexForComboText(op.comboText), index);
}

void TestIntervalTable::menuNames()
{
    // Counting from Nothing at 0, mnu15Min is the seventh item, index 6. The next two names belong
    // to no item and give -1.
    QCOMPARE(intervalIndexForMenuName(u"mnu15Min"_s), 6);
    QCOMPARE(intervalIndexForMenuName(u"mnuTimeAnounce"_s), -1);
    QCOMPARE(intervalIndexForMenuName(QString()), -1);
    // An index from nowhere falls back to Nothing instead of reading past the table.
    QCOMPARE(intervalOperation(-1).checkedIndex, IntervalNothing);
    // IntervalCount is one past the last valid index, so together with -1 both ends of the range
    // are covered.
    QCOMPARE(intervalOperation(IntervalCount).intervalMin, qint16(-1));
}

QTEST_APPLESS_MAIN(TestIntervalTable)
#include "tst_intervaltable.moc"
