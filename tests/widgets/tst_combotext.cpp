// The one way the clock fills and sets up its editable combos.
#include "ComboText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestComboText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendKeepsTextAndLine_data();
    void appendKeepsTextAndLine();
    void typingAddsNoLine();
};

void TestComboText::appendKeepsTextAndLine_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    // A combo box left to itself selects the first line added to an empty list, which would
    // replace the typed "6" with "0".
    QTest::newRow("empty list, text typed") << QStringList{} << -1 << u"6"_s;
    QTest::newRow("empty list, no text") << QStringList{} << -1 << QString();
    // The text matches no line while index 1 stays current, so neither can be worked out from the
    // other.
    QTest::newRow("line chosen, then edited") << QStringList{u"Ja"_s, u"En"_s} << 1 << u"Mine"_s;
}

void TestComboText::appendKeepsTextAndLine()
{
    QFETCH(QStringList, before);
    QFETCH(int, current);
    QFETCH(QString, text);
    QComboBox box;
    makeEditableCombo(&box);
    box.addItems(before);
    box.setCurrentIndex(current);
    box.setEditText(text);
    // The spies start after the setup, so they count only what the appends emit; zero also rules
    // out a change that is undone afterwards.
    QSignalSpy edits(&box, &QComboBox::editTextChanged);
    QSignalSpy lines(&box, &QComboBox::currentIndexChanged);

    appendKeepingText(&box, QStringList{u"0"_s, u"1"_s});
    appendKeepingText(&box, u"2"_s);

    // The list call adds two lines and the string call one: two lines before make five, the last
    // at index 4.
    QCOMPARE(box.count(), before.size() + 3);
    QCOMPARE(box.itemText(int(before.size()) + 2), u"2"_s);
    QCOMPARE(box.currentText(), text);
    QCOMPARE(box.currentIndex(), current);
    QCOMPARE(edits.count(), 0);
    QCOMPARE(lines.count(), 0);
}

void TestComboText::typingAddsNoLine()
{
    QComboBox box;
    makeEditableCombo(&box);
    box.addItems({u"1hour"_s, u"1min"_s});
    QVERIFY(box.isEditable());
    QCOMPARE(box.completer(), nullptr);
    // Filling an empty combo can select "1hour", so the editor is cleared first. The typed "1"
    // begins both lines, which makes it a text that inline completion would extend.
    box.lineEdit()->clear();
    QTest::keyClicks(box.lineEdit(), u"1"_s);
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    // Neither completed to a list line nor added as one.
    QCOMPARE(box.currentText(), u"1"_s);
    QCOMPARE(box.count(), 2);
}

QTEST_MAIN(TestComboText)
#include "tst_combotext.moc"
