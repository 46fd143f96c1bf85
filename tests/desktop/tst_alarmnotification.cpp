// The ringing alarm's desktop notification against python3-dbusmock's notification server on a private bus:
// what is sent when the ringing starts, withdrawn when it ends, and what "Stop" does; and that without a
// server the alarm rings and stops as ever.

#include "AlarmNotification.h"
#include "DesktopPresence.h"
#include "NirpFixture.h"
#include "PrivateBus.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One string serves as the name the mock must own on the bus and as the interface its signals are
// emitted from.
const QString Server = u"org.freedesktop.Notifications"_s;
const QString ServerPath = u"/org/freedesktop/Notifications"_s;

// The calls of one method the mock server received, in order.
QList<QVariantList> callsOf(PrivateBus &bus, const QString &method)
{
    // The mock keeps one log from its start, so counts taken here add up over a whole test. A
    // failed GetCalls also gives an empty list, which looks the same as no calls; a test that
    // expects a call polls until the count is reached.
    QList<QVariantList> out;
    for (const auto &[name, args] : bus.calls(Server, ServerPath))
        if (name == method)
            out.append(args);
    return out;
}

bool startServer(PrivateBus &bus)
{
    // startMock returns true only once the name is owned, so the first Notify after this finds a
    // server. Without a connection no mock is started.
    return bus.connected() && bus.startMock(u"notification_daemon"_s, Server);
}

// The clock's notification, as the clock makes it, on `bus`.
struct ClockNotification : AlarmNotification
{
    // The first name comes back as argument 0 of Notify and the second as argument 2, the icon;
    // showsAndWithdraws checks both.
    explicit ClockNotification(const QDBusConnection &bus)
        : AlarmNotification(bus, u"Nirp"_s, u"nirp"_s, u"io.github.nirp.Nirp"_s)
    {
    }
};

} // namespace

// Apart from summary, each test makes its own PrivateBus and, where it needs one, its own mock
// server. So the call log begins empty and the first notification gets id 1, which is why the
// checks can name 1 outright. Calls are read back from the server's log; the user's side is played
// by signals the mock emits.
class TestAlarmNotification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summary_data();
    void summary();
    void showsAndWithdraws();
    void withdrawnWhenTheProgramEnds();
    void withdrawnBeforeTheServerAnswers();
    void actions_data();
    void actions();
    void noServer_data();
    void noServer();
    void ringingWindow_data();
    void ringingWindow();
};

void TestAlarmNotification::summary_data()
{
    QTest::addColumn<QString>("alarmTime");
    QTest::addColumn<QString>("summary");
    QTest::newRow("time") << u"07:30"_s << u"Alarm 07:30"_s;
    QTest::newRow("as set, not a time") << u"Text1"_s << u"Alarm Text1"_s;
    // With no time there must be no blank left after the word.
    QTest::newRow("none") << QString() << u"Alarm"_s;
}

void TestAlarmNotification::summary()
{
    QFETCH(QString, alarmTime);
    QFETCH(QString, summary);
    QCOMPARE(AlarmNotification::summaryFor(alarmTime), summary);
}

void TestAlarmNotification::showsAndWithdraws()
{
    // The bus is declared before the notification, so that it is destroyed after it and a
    // withdrawal at the end still has a connection and a server.
    PrivateBus bus;
    QVERIFY(startServer(bus));
    ClockNotification n(bus.bus());
    n.show(u"07:30"_s);
    // The server's answer comes through the event loop, which QTRY_VERIFY runs while it waits.
    QTRY_VERIFY(n.shown());
    const QList<QVariantList> notify = callsOf(bus, u"Notify"_s);
    QCOMPARE(notify.size(), 1);
    const QVariantList &a = notify.front();
    // In order: application name, id to replace, icon, summary, body, actions, hints, timeout. The
    // id 0 asks for a new notification; the actions are pairs of key and label, so "stop" is what
    // ActionInvoked later carries. The hints, a[6], are not checked.
    QCOMPARE(a.size(), 8);
    QCOMPARE(a[0].toString(), u"Nirp"_s);
    QCOMPARE(a[1].toUInt(), 0u);
    QCOMPARE(a[2].toString(), u"nirp"_s);
    QCOMPARE(a[3].toString(), u"Alarm 07:30"_s);
    QCOMPARE(a[4].toString(), QString());
    QCOMPARE(a[5].toStringList(), (QStringList{u"stop"_s, u"Stop"_s}));
    QCOMPARE(a[7].toInt(), 0); // stays until withdrawn

    // Ringing again while shown replaces it.
    n.show(u"07:30"_s);
    // The second call hands back id 1 from the first answer. A replaced notification keeps its id,
    // so the closing below still names 1.
    QTRY_COMPARE(callsOf(bus, u"Notify"_s).size(), 2);
    QCOMPARE(callsOf(bus, u"Notify"_s).back()[1].toUInt(), 1u);

    n.withdraw();
    // shown() must be false as soon as withdraw() returns, while the call itself may take a moment
    // to reach the server and is waited for.
    QVERIFY(!n.shown());
    QTRY_COMPARE(callsOf(bus, u"CloseNotification"_s).size(), 1);
    QCOMPARE(callsOf(bus, u"CloseNotification"_s).front()[0].toUInt(), 1u);
}

void TestAlarmNotification::withdrawnWhenTheProgramEnds()
{
    PrivateBus bus;
    QVERIFY(startServer(bus));
    {
        // The inner block ends the notification's life while the bus and the mock's log live on to
        // be read.
        ClockNotification n(bus.bus());
        n.show(u"07:30"_s);
        QTRY_VERIFY(n.shown());
    }
    // Closed before the notification object is gone, not queued for an event loop that ends.
    const QList<QVariantList> closed = callsOf(bus, u"CloseNotification"_s);
    // Deliberately not QTRY_COMPARE: waiting would run the event loop and so hide a closing that
    // was only queued.
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.front()[0].toUInt(), 1u);
}

void TestAlarmNotification::withdrawnBeforeTheServerAnswers()
{
    PrivateBus bus;
    QVERIFY(startServer(bus));
    ClockNotification n(bus.bus());
    n.show(u"07:30"_s);
    // The test runs no event loop between show and withdraw, so the id is not yet known here. The
    // closing must still go out with the id the answer brings, 1, and that late answer must not
    // make shown() true again.
    n.withdraw();
    QTRY_COMPARE(callsOf(bus, u"CloseNotification"_s).size(), 1);
    QCOMPARE(callsOf(bus, u"CloseNotification"_s).front()[0].toUInt(), 1u);
    QVERIFY(!n.shown());
}

void TestAlarmNotification::actions_data()
{
    QTest::addColumn<uint>("id"); // 0: the id of the notification shown
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stops");
    QTest::newRow("Stop") << 0u << u"stop"_s << true;
    QTest::newRow("a click on the notification") << 0u << u"default"_s << false;
    // A fresh server has given out only id 1, so 77 stands for another program's notification,
    // whose signals reach every listener.
    QTest::newRow("Stop of another notification") << 77u << u"stop"_s << false;
}

void TestAlarmNotification::actions()
{
    QFETCH(uint, id);
    QFETCH(QString, action);
    QFETCH(bool, stops);
    PrivateBus bus;
    QVERIFY(startServer(bus));
    ClockNotification n(bus.bus());
    QSignalSpy stop(&n, &AlarmNotification::stopRequested);
    n.show(u"07:30"_s);
    QTRY_VERIFY(n.shown());
    // The column's 0 becomes 1, the id of the first notification; 77 goes out as it is. The values
    // are wrapped as unsigned to match the signature "us".
    QVERIFY(bus.emitSignal(Server, ServerPath, Server, u"ActionInvoked"_s, u"us"_s,
                           {QVariant::fromValue(id == 0 ? 1u : id), action}));
    // Signals from one sender come in order: once the closing that follows is seen, so was the action.
    QVERIFY(bus.emitSignal(Server, ServerPath, Server, u"NotificationClosed"_s, u"uu"_s,
                           {QVariant::fromValue(1u), QVariant::fromValue(2u)}));
    QTRY_VERIFY(!n.shown());
    // With the action known to have arrived, a count of 0 means it was ignored, not that it is
    // still on its way.
    QCOMPARE(stop.size(), stops ? 1 : 0);
}

void TestAlarmNotification::noServer_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::newRow("a session bus without a notification server") << true;
    QTest::newRow("no session bus") << false;
}

void TestAlarmNotification::noServer()
{
    QFETCH(bool, withBus);
    PrivateBus bus;
    QVERIFY(bus.connected());
    // This address gives a connection that is not connected, as on a host without a session bus.
    const QDBusConnection none = QDBusConnection::connectToBus(u"disabled:"_s, u"nirp-test-none"_s);
    ClockNotification n(withBus ? bus.bus() : none);
    n.show(u"07:30"_s);
    // The server's absence comes back as an error, quietly; nothing is shown. A call that goes after the
    // Notify is answered after it.
    QVERIFY(!bus.bus().interface()->isServiceRegistered(Server));
    // Delivers the error answer that has already arrived, so the check below sees the state after
    // it was handled.
    QCoreApplication::processEvents();
    QVERIFY(!n.shown());
    // Withdrawing when nothing was ever shown must do no harm.
    n.withdraw();
    QVERIFY(!n.shown());
    // Frees the name, so the next row's connectToBus makes a new connection instead of finding
    // this one.
    QDBusConnection::disconnectFromBus(u"nirp-test-none"_s);
}

void TestAlarmNotification::ringingWindow_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("end"); // "notification": Stop on the notification; "button"; "last repeat"
    QTest::newRow("Stop on the notification") << true << u"notification"_s;
    QTest::newRow("Stop button") << true << u"button"_s;
    QTest::newRow("last repeat") << true << u"last repeat"_s;
    QTest::newRow("no server, Stop button") << false << u"button"_s;
    QTest::newRow("no server, last repeat") << false << u"last repeat"_s;
}

void TestAlarmNotification::ringingWindow()
{
    QFETCH(bool, server);
    QFETCH(QString, end);
    PrivateBus bus;
    QVERIFY(bus.connected());
    if (server)
        QVERIFY(startServer(bus));
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s));
    w.state().AlarmTime = u"07:30"_s;
    // Declared last, so it is destroyed first, while the window, the clock and the bus connection
    // it was given still exist.
    DesktopPresence desktop(w, f.clock, bus.bus(), false);

    w.cmdAlarmTest_Click();
    // The running timer is the test's measure of ringing, here and after each way of ending.
    QVERIFY(w.tmrAlarmInt->isActive());
    if (server) {
        QTRY_VERIFY(desktop.notification().shown());
        QCOMPARE(callsOf(bus, u"Notify"_s).size(), 1);
        QCOMPARE(callsOf(bus, u"Notify"_s).front()[3].toString(), u"Alarm 07:30"_s);
    }
    if (end == u"notification"_s) {
        QVERIFY(bus.emitSignal(Server, ServerPath, Server, u"ActionInvoked"_s, u"us"_s,
                               {QVariant::fromValue(1u), u"stop"_s}));
        // The signal travels over the bus and needs the event loop; the other two endings are
        // direct calls and take effect at once.
        QTRY_VERIFY(!w.tmrAlarmInt->isActive());
    } else if (end == u"button"_s) {
        w.tmrAlarmInt_Timer();
        w.cmdAlarmStop->click();
    } else {
        // Each call stands for one tick, so the test need not wait for real ones. The limit of 30
        // keeps an alarm that never ends from hanging the test; the check below then fails.
        for (int steps = 0; w.tmrAlarmInt->isActive() && steps < 30; ++steps)
            w.tmrAlarmInt_Timer();
    }
    QVERIFY(!w.tmrAlarmInt->isActive());
    // isHidden() asks for the button's own state, so the answer does not depend on whether its
    // window is on the screen.
    QVERIFY(w.cmdAlarmStop->isHidden());
    QVERIFY(!desktop.notification().shown());
    if (server) {
        // However the ringing ends, the notification is closed exactly once.
        QTRY_COMPARE(callsOf(bus, u"CloseNotification"_s).size(), 1);
        QCOMPARE(callsOf(bus, u"CloseNotification"_s).front()[0].toUInt(), 1u);
    }
}

QTEST_MAIN(TestAlarmNotification)
#include "tst_alarmnotification.moc"
