/*
 * Checks the analog face against fixed pixel values. One test looks at the layout made for a fresh
 * state; the other passes clock texts through layoutFace(), FormatTime12() and DrawHands(), in
 * that order, and compares where the hands end. Each run builds its own NirpState, so no row
 * depends on another.
 */
#include "AnalogFace.h"
#include "NirpState.h"
#include "TimeText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAnalogFace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void workedExamples_data();
    void workedExamples();
};

void TestAnalogFace::layout()
{
    NirpState s;
    const FaceGeometry g = layoutFace(s);
    QCOMPARE(g.picture, QRect(720, 0, 1300, 1300));
    // The dial and marks are measured from the picture's own corner, so its offset of 720 does not
    // show in them: 52 + 1196 / 2 gives the centre, 650.
    QCOMPARE(g.dial.bounds, QRect(52, 52, 1196, 1196));
    QCOMPARE(g.marks[0].bounds, QRect(590, 52, 120, 120));
    QCOMPARE(g.marks[1].bounds, QRect(1128, 590, 120, 120));
    QCOMPARE(g.marks[2].bounds, QRect(590, 1128, 120, 120));
    QCOMPARE(g.marks[3].bounds, QRect(52, 590, 120, 120));
    QCOMPARE(g.marks[4].bounds, QRect(570, 570, 160, 160));
    QCOMPARE(int(s.FaceCenterX), 650);
    QCOMPARE(int(s.FaceCenterY), 650);
    for (const FaceLine &l : g.hands)
        QCOMPARE(l.from, QPoint(650, 650));
    QCOMPARE(g.hands[0].width, 6);
    QCOMPARE(g.hands[2].width, 2);
}

void TestAnalogFace::workedExamples_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QPoint>("hour");
    QTest::addColumn<QPoint>("minute");
    QTest::addColumn<QPoint>("second");
    QTest::newRow("3:00:00") << u"3:00:00"_s << QPoint(1009, 650) << QPoint(650, 112) << QPoint(650, 112);
    // The hour hand moves with the minutes but not the seconds: 10 * 30 + 10 / 2 = 305 degrees,
    // which ends at (356, 444). The minute hand likewise stays at 60 degrees despite the 30
    // seconds.
    QTest::newRow("10:10:30") << u"10:10:30"_s << QPoint(356, 444) << QPoint(1116, 381) << QPoint(650, 1188);
    QTest::newRow("12:00:00") << u"12:00:00"_s << QPoint(650, 291) << QPoint(650, 112) << QPoint(650, 112);
    QTest::newRow("0:00:00") << u"0:00:00"_s << QPoint(650, 291) << QPoint(650, 112) << QPoint(650, 112);
    QTest::newRow("6:30:45") << u"6:30:45"_s << QPoint(557, 997) << QPoint(650, 1188) << QPoint(112, 650);
    QTest::newRow("18:30:45") << u"18:30:45"_s << QPoint(557, 997) << QPoint(650, 1188) << QPoint(112, 650);
}

void TestAnalogFace::workedExamples()
{
    QFETCH(QString, clock);
    QFETCH(QPoint, hour);
    QFETCH(QPoint, minute);
    QFETCH(QPoint, second);
    NirpState s;
    s.TwoPi = 6.283184f;
    FaceGeometry g = layoutFace(s);
    const QString t = FormatTime12(s, clock);
    DrawHands(s, g, t);
    QCOMPARE(g.hands[0].to, hour);
    QCOMPARE(g.hands[1].to, minute);
    QCOMPARE(g.hands[2].to, second);
}

QTEST_MAIN(TestAnalogFace)
#include "tst_analogface.moc"
