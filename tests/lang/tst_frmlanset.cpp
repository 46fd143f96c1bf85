#include "Twips.h"
#include "frmLanSet.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes image pixels, not twips. The coordinates must lie inside the image, because QImage::pixel
// gives no usable value outside it.
bool dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Asks the accessibility layer what a screen reader would be told, which can differ from the
// widget's own accessibleName property. A widget without an interface yields an empty string, so a
// comparison fails instead of a null pointer being followed.
QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestFrmLanSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window();
    void places_data();
    void places();
    void looks();
    void rowsAndAccess();
    void linesAreDrawnThreePixelsWide();
};

void TestFrmLanSet::window()
{
    frmLanSet d;
    QCOMPARE(d.windowTitle(), u"Language Setting"_s);
    QVERIFY(!d.isModal());
    const Qt::WindowFlags flags = d.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    QCOMPARE(d.menuBar->actions().size(), 1);
    QCOMPARE(d.menuBar->actions()[0], d.mnuClose);
    QCOMPARE(d.mnuClose->objectName(), u"mnuClose"_s);
    // As shown and read: the mnemonic marker is no part of the caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(d.menuBar)->child(0)->text(QAccessible::Name), u"Close"_s);
    QCOMPARE(QKeySequence::mnemonic(d.mnuClose->text()), QKeySequence(Qt::ALT | Qt::Key_C));
    QVERIFY(!d.mnuClose->menu());

    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.pos(), QPoint(twipsToPixels(1365), twipsToPixels(3090)));
    // The client area under the menu bar is the 7365 by 3825 twips the controls are laid out in.
    QCOMPARE(d.client->size(), QSize(twipsToPixels(7365), twipsToPixels(3825)));
    QCOMPARE(d.client->mapTo(&d, QPoint(0, 0)), QPoint(0, d.menuBar->height()));
    QCOMPARE(d.size(), QSize(twipsToPixels(7365), twipsToPixels(3825) + d.menuBar->height()));
    QCOMPARE(d.minimumSize(), d.maximumSize());
}

// Rows give an object name and x, y, width and height in twips. The rows of controls are 240 twips
// apart from 720 down: slot 8 lies at 720 + 8 * 240 = 2640. Slots 9 and 19 start again at 720 in
// the second and third groups, so slot 18 lies at 720 + 9 * 240 = 2880. For the labels the suffix
// is the group, counted from 0.
void TestFrmLanSet::places_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");

    QTest::newRow("first check box") << u"chkLangSet_0"_s << QRect(240, 720, 735, 255);
    QTest::newRow("last row of group 1") << u"txtLanFolder_8"_s << QRect(960, 2640, 1215, 270);
    QTest::newRow("type box of Korean") << u"Combo1_4"_s << QRect(1800, 1680, 630, 300);
    QTest::newRow("first row of group 2") << u"Combo1_9"_s << QRect(4200, 720, 630, 300);
    QTest::newRow("User10") << u"chkLangSet_18"_s << QRect(2520, 2880, 735, 255);
    QTest::newRow("User11") << u"txtLanFolder_19"_s << QRect(5760, 720, 1215, 270);
    QTest::newRow("User20") << u"chkLangSet_28"_s << QRect(4920, 2880, 735, 255);
    QTest::newRow("Folder header 2") << u"Label1_1"_s << QRect(3240, 120, 855, 375);
    QTest::newRow("type header 3") << u"Label2_2"_s << QRect(6600, 240, 495, 255);
    QTest::newRow("O.K.") << u"cmdOK"_s << QRect(4680, 3360, 975, 375);
    QTest::newRow("Cancel") << u"cmdCancel"_s << QRect(6000, 3360, 975, 375);
}

void TestFrmLanSet::places()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    frmLanSet d;
    // The search by name goes through all levels of children, so the parent is checked separately.
    // A geometry is relative to the parent, and only with client as parent does it leave out the
    // menu bar.
    auto *w = d.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), d.client);
    QCOMPARE(w->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestFrmLanSet::looks()
{
    frmLanSet d;
    for (int g = 0; g < 3; ++g) {
        const QLabel *folder = d.Label1[size_t(g)];
        QCOMPARE(folder->text(), u"Folder"_s);
        QVERIFY(folder->font().bold());
        QCOMPARE(folder->font().pointSizeF(), 12.0);
        QCOMPARE(folder->frameShape(), QFrame::Box);
        QCOMPARE(folder->palette().color(QPalette::WindowText), QColor(128, 255, 255));

        const QLabel *type = d.Label2[size_t(g)];
        QCOMPARE(type->text(), u"type"_s);
        QVERIFY(type->font().bold());
        QCOMPARE(type->font().pointSizeF(), 9.0);
        QCOMPARE(type->frameShape(), QFrame::Box);
        QCOMPARE(type->alignment(), Qt::AlignCenter);
        QCOMPARE(type->palette().color(QPalette::WindowText), QColor(255, 192, 255));
    }
    QCOMPARE(d.cmdOK->text(), u"O.K."_s);
    QCOMPARE(d.cmdCancel->text(), u"Cancel"_s);
    for (const QPushButton *b : {d.cmdOK, d.cmdCancel}) {
        QVERIFY(b->font().bold());
        QCOMPARE(b->font().pointSizeF(), 12.0);
    }
    // The type box covers the right end of the folder box it overlaps.
    const QList<QObject *> order = d.client->children();
    // Siblings are painted in the order of this list, so a higher index lies on top.
    QVERIFY(order.indexOf(d.Combo1[0]) > order.indexOf(d.txtLanFolder[0]));
    QVERIFY(order.indexOf(d.Label1[0]) < order.indexOf(d.chkLangSet[0]));
}

void TestFrmLanSet::rowsAndAccess()
{
    frmLanSet d;
    for (int i = 0; i < SlotCount; ++i) {
        const SlotConst &c = slotConst(i);
        const QString tag = QString::fromUtf16(c.tag);
        QCheckBox *chk = d.chkLangSet[size_t(i)];
        QCOMPARE(chk->objectName(), u"chkLangSet_%1"_s.arg(i));
        QCOMPARE(chk->text(), tag);
        QVERIFY(!chk->isChecked());
        // Each control is named for its row and role; the tag stays the caption.
        const QString row = u"Slot %1, %2: "_s.arg(i).arg(QString::fromUtf16(c.key));
        QCOMPARE(accessibleName(chk), row + u"enabled"_s);

        QLineEdit *txt = d.txtLanFolder[size_t(i)];
        QCOMPARE(txt->objectName(), u"txtLanFolder_%1"_s.arg(i));
        QCOMPARE(txt->text(), QString::fromUtf16(c.folder));
        QCOMPARE(accessibleName(txt), row + u"folder"_s);

        QComboBox *type = d.Combo1[size_t(i)];
        QCOMPARE(type->objectName(), u"Combo1_%1"_s.arg(i));
        QVERIFY(type->isEditable());
        QCOMPARE(type->insertPolicy(), QComboBox::NoInsert);
        // No inline completion: with focus it would turn a typed "F" into "Fr".
        QVERIFY(!type->completer());
        QCOMPARE(type->count(), 0);
        QCOMPARE(type->currentText(), QString::fromUtf16(c.type));
        // On Linux a combo reports its text as its name; the name lives on the combo and on its text field.
        QCOMPARE(type->accessibleName(), row + u"grammar type"_s);
        QCOMPARE(accessibleName(type->lineEdit()), row + u"grammar type"_s);
    }
    QCOMPARE(accessibleName(d.cmdOK), u"O.K."_s);
}

void TestFrmLanSet::linesAreDrawnThreePixelsWide()
{
    frmLanSet d;
    // Grabbing paints the widget into a pixmap without showing it on screen. The offsets below
    // treat image pixels as widget pixels, which holds at a device pixel ratio of 1.
    const QImage img = d.client->grab().toImage();
    // Above the headers nothing covers the group divider at 2400 twips or the frame's top edge.
    const int x = twipsToPixels(2400);
    const int y = twipsToPixels(60);
    // The line covers x - 1 to x + 1. The light samples stand three pixels off the centre, leaving
    // the pixels at distance two unchecked.
    QVERIFY(!dark(img, x - 3, y));
    QVERIFY(dark(img, x - 1, y));
    QVERIFY(dark(img, x, y));
    QVERIFY(dark(img, x + 1, y));
    QVERIFY(!dark(img, x + 3, y));
    // The horizontal line under the headers, between two groups' controls.
    const int hx = twipsToPixels(2460);
    const int hy = twipsToPixels(600);
    QVERIFY(dark(img, hx, hy));
    QVERIFY(!dark(img, hx, hy + 3));
    // The frame's top edge lies inside the grid, beginning at its first row of pixels.
    QVERIFY(dark(img, twipsToPixels(3000), 0));
    // Rows 0 and 2 are dark and row 4 is light, so the edge is drawn inward from row 0 and not
    // centred on it, where half would be cut off.
    QVERIFY(dark(img, twipsToPixels(3000), 2));
    QVERIFY(!dark(img, twipsToPixels(3000), 4));
}

QTEST_MAIN(TestFrmLanSet)
#include "tst_frmlanset.moc"
