// The main window as the desktop meets it: what screen readers are told, the attention it asks for while
// the alarm rings, and what its paints leave behind over many presses.
#include "NirpFixture.h"

#include "ClickLabel.h"
#include <QAccessible>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
// The cache's cost (in MB, rounded up) is declared for Qt's own tests only; the library exports it.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The interface belongs to Qt's accessibility cache, so callers must not delete it. It can be null
// for an object that has none, hence the checks before use.
QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

class TestDesktopWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faceTellsItsTime_data();
    void faceTellsItsTime();
    void alarmBoxAnnouncedByItsLabel();
    void noInternalNamesForScreenReaders();
    void attentionWhileRinging_data();
    void attentionWhileRinging();
    void soundExpectedWhenTheUserComes_data();
    void soundExpectedWhenTheUserComes();
    void timeButtonGreyAsAStyleSheetPaintsIt_data();
    void timeButtonGreyAsAStyleSheetPaintsIt();
    void pressesLeaveNothingInTheStyleCache();
};

// The names use a 12-hour clock with two-digit hours: 15:00 becomes 03 PM, while noon stays 12 and
// is PM.
void TestDesktopWindow::faceTellsItsTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("name");
    QTest::newRow("morning") << QTime(10, 10, 30) << u"10:10:30 AM"_s;
    QTest::newRow("afternoon") << QTime(15, 0, 0) << u"03:00:00 PM"_s;
    QTest::newRow("noon") << QTime(12, 0, 5) << u"12:00:05 PM"_s;
}

void TestDesktopWindow::faceTellsItsTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, name);

    NirpFixture f;
    frmNirp &w = f.start();
    w.mnuAnalog_Click();
    f.freshTickAt(time);
    QAccessibleInterface *face = accessible(w.Picture1);
    QVERIFY(face);
    // A button: AT-SPI has no clock role, and a reader would hear Qt's as "unknown".
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), name);
    // The face keeps its press action (back to the digital display).
    QVERIFY(face->actionInterface());
    QCOMPARE(face->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    // The next tick moves the hands, and the name follows them.
    f.tickAt(QTime(23, 59, 59));
    QCOMPARE(face->text(QAccessible::Name), u"11:59:59 PM"_s);
}

void TestDesktopWindow::alarmBoxAnnouncedByItsLabel()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QAccessibleInterface *box = accessible(w.chkAlarmOn);
    QVERIFY(box);
    QCOMPARE(box->role(), QAccessible::CheckBox);
    // The name must come from the label beside the box, because the box's own caption is still
    // "Check1".
    QCOMPARE(box->text(QAccessible::Name), w.Label1->text());
    QCOMPARE(box->text(QAccessible::Name), u"alarm ON"_s);
    // The caption itself stays as designed; only the box shows.
    QCOMPARE(w.chkAlarmOn->text(), u"Check1"_s);
}

void TestDesktopWindow::noInternalNamesForScreenReaders()
{
    NirpFixture f;
    frmNirp &w = f.start();
    QList<QWidget *> widgets = w.findChildren<QWidget *>();
    // findChildren returns descendants only, so the window itself has to be added.
    widgets.prepend(&w);
    // Counts the widgets really examined. Without it the test would also pass if each one were
    // skipped.
    int checked = 0;
    for (QWidget *widget : widgets) {
        const QString objectName = widget->objectName();
        // Widgets without a name have nothing to leak, and the "qt_" prefix marks parts that Qt
        // creates itself.
        if (objectName.isEmpty() || objectName.startsWith(u"qt_"_s))
            continue;
        QAccessibleInterface *iface = accessible(widget);
        if (!iface)
            continue;
        ++checked;
        const QString description = iface->text(QAccessible::Description);
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!description.contains(objectName), qPrintable(objectName + u": "_s + description));
        // A name is refused only when it equals the object name, so a caption that merely contains
        // it passes. The description above may not contain it at all.
        QVERIFY2(name != objectName, qPrintable(objectName));
    }
    // The controls the issue was seen on are among those checked.
    QVERIFY(checked > 20);
    QCOMPARE(accessible(w.cmdNowTime)->text(QAccessible::Description), QString());
    QCOMPARE(accessible(w.Combo1[0])->text(QAccessible::Description), QString());
}

void TestDesktopWindow::attentionWhileRinging_data()
{
    QTest::addColumn<bool>("pressStop"); // else the ringing runs to its last repeat
    QTest::newRow("Stop pressed") << true;
    QTest::newRow("last repeat") << false;
}

void TestDesktopWindow::attentionWhileRinging()
{
    QFETCH(bool, pressStop);

    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Japa"_s, u"Ja"_s, u"Japanese"_s}}, u"Japanese"_s));
    QSignalSpy spy(&w, &frmNirp::attentionWanted);
    w.cmdAlarmTest_Click();
    QCOMPARE(spy.size(), 1);
    // takeFirst also empties the spy, so the later checks count new signals only.
    QCOMPARE(spy.takeFirst().at(0).toBool(), true);

    int steps = 0;
    if (pressStop) {
        // The ringing is stepped by hand. A step in the middle must not ask for attention again.
        w.tmrAlarmInt_Timer();
        ++steps;
        QVERIFY(spy.isEmpty());
        w.cmdAlarmStop->click();
    } else {
        // The limit of 30 ends the loop if the ringing fails to stop; the exact count of 21 is
        // checked afterwards.
        while (w.tmrAlarmInt->isActive() && steps < 30) {
            w.tmrAlarmInt_Timer();
            ++steps;
            // The last step stops the timer and sends the withdrawal in the same call, so silence
            // is demanded only while the timer still runs.
            if (w.tmrAlarmInt->isActive())
                QVERIFY2(spy.isEmpty(), "attention withdrawn while still ringing");
        }
        QCOMPARE(steps, 21);
    }
    // Both ways of ending must send exactly one withdrawal.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), false);
    QVERIFY(!w.tmrAlarmInt->isActive());
}

void TestDesktopWindow::soundExpectedWhenTheUserComes_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<bool>("expected");
    QTest::newRow("pointer comes in") << QEvent::Enter << true;
    QTest::newRow("key pressed") << QEvent::KeyPress << true;
    QTest::newRow("pointer leaves") << QEvent::Leave << false;
    QTest::newRow("key released") << QEvent::KeyRelease << false;
}

void TestDesktopWindow::soundExpectedWhenTheUserComes()
{
    QFETCH(QEvent::Type, type);
    QFETCH(bool, expected);
    NirpFixture f;
    frmNirp &w = f.start();
    w.move(0, 0);
    // Parks the pointer in the far corner of the screen. If it lay over the window, showing it
    // could bring a real enter event and spoil the count.
    QCursor::setPos(w.screen()->geometry().bottomRight());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.device.expected, 0); // showing the window away from the pointer asks for nothing
    std::unique_ptr<QEvent> event;
    // Handlers cast an event to the class that belongs to its type, so enter and key events need
    // their own classes. A plain QEvent is enough for Leave.
    if (type == QEvent::Enter)
        event = std::make_unique<QEnterEvent>(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    else if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        event = std::make_unique<QKeyEvent>(type, Qt::Key_Tab, Qt::NoModifier);
    else
        event = std::make_unique<QEvent>(type);
    // The event goes to the native window, which exists once the widget has been shown, and not to
    // the widget. sendEvent delivers it before returning and leaves ownership with the unique_ptr.
    QCoreApplication::sendEvent(w.windowHandle(), event.get());
    QCOMPARE(f.device.expected, expected ? 1 : 0);
}

void TestDesktopWindow::timeButtonGreyAsAStyleSheetPaintsIt_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("up") << false << true;
    QTest::newRow("down") << true << true;
    QTest::newRow("disabled") << false << false;
}

void TestDesktopWindow::timeButtonGreyAsAStyleSheetPaintsIt()
{
    // The grey "Time" button, pixel for pixel as the design's style sheet background paints it (face and
    // outline alike), beside a twin that has the style sheet.
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    NirpFixture f;
    frmNirp &w = f.start();
    QPushButton *time = w.cmdNowTime;
    QPushButton twin(time->text(), time->parentWidget());
    twin.setFont(time->font());
    twin.setGeometry(time->geometry());
    twin.setStyleSheet(u"QPushButton { background-color: rgb(192, 192, 192); color: black; }"_s);
    for (QPushButton *b : {time, &twin}) {
        b->setDown(down);
        b->setEnabled(enabled);
    }
    QCOMPARE(time->grab().toImage(), twin.grab().toImage());
}

void TestDesktopWindow::pressesLeaveNothingInTheStyleCache()
{
    // A press paints "Time" down and up, and the style caches each picture under the button's palette. The same
    // palette finds the same pictures again; a palette made afresh at every paint would add two pictures (some
    // 7 kB each) at every press until the cache is full, 10 MB later.
    NirpFixture f;
    frmNirp &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto press = [&](int times) {
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(w.cmdNowTime, Qt::LeftButton);
            // As between a user's presses: a press queued during the announcement would start nothing.
            NirpFixture::idle();
        }
    };
    QPixmapCache::clear();
    press(10);
    const int settled = QPixmapCache::totalUsed();
    press(300);
    QCOMPARE(f.device.prefetched.size(), 310);
    QCOMPARE(QPixmapCache::totalUsed(), settled);
}

// Creates a full application object, which widgets and their accessibility interfaces need.
QTEST_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
