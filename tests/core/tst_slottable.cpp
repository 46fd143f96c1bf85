// The slot lookup of announcements and of the language menu: which slot a folder caption names.
#include "SlotTable.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSlotTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotLookup();
};

void TestSlotTable::slotLookup()
{
    QString captions[SlotCount];
    for (int i = 0; i < SlotCount; ++i)
        captions[i] = QString::fromUtf16(slotConst(i).key);
    const auto lookup = [&](const QString &folder) {
        return lookupSlot(folder, [&](int slot) { return captions[slot]; });
    };
    QCOMPARE(lookup(u"English"_s), 2);
    QCOMPARE(lookup(u"User20"_s), 28);
    QCOMPARE(lookup(u"english"_s), -1);
    QCOMPARE(lookup(u"Random"_s), -1);
    QCOMPARE(lookup(QString()), -1);

    // A user slot named like slot 1 never wins while slot 1 carries that name.
    captions[9] = u"Japanese"_s;
    QCOMPARE(lookup(u"Japanese"_s), 1);
    // The lookup order, not the slot index, decides: Spanish (7) is compared before German (3).
    captions[3] = u"Twice"_s;
    captions[7] = u"Twice"_s;
    QCOMPARE(lookup(u"Twice"_s), 7);
}

QTEST_APPLESS_MAIN(TestSlotTable)
#include "tst_slottable.moc"
