// The real clock with a status area: on a real X server (Xvfb) and a private session bus whose
// StatusNotifierWatcher is python3-dbusmock's, the clock registers its status icon; the icon's tooltip, its
// menu (read and clicked over com.canonical.dbusmenu, as a panel does) and what the items do. Needs Xvfb and
// xwininfo; skipped without them.

#include "PrivateBus.h"
#include "Xvfb.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Watcher = u"org.kde.StatusNotifierWatcher"_s;
const QString WatcherPath = u"/StatusNotifierWatcher"_s;

struct MenuItem
{
    int id = 0;
    QVariantMap props;
};

// A dbusmenu layout (ia{sv}av), its items in order, the root first.
void readLayout(const QDBusArgument &arg, QList<MenuItem> &out)
{
    MenuItem item;
    arg.beginStructure();
    arg >> item.id >> item.props;
    out.append(item);
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        readLayout(child.variant().value<QDBusArgument>(), out);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

class TestStatusArea : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void iconMenuAndItems();
    void cleanupTestCase();

private:
    QList<MenuItem> menu();
    bool click(const QString &label);
    QString windowMapState();

    QProcess m_x;
    QString m_display;
    QString m_xwininfo;
    PrivateBus *m_bus = nullptr;
    QString m_item; // the icon's owner on the bus
    QString m_menuPath;
};

void TestStatusArea::initTestCase()
{
    m_xwininfo = QStandardPaths::findExecutable(u"xwininfo"_s);
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() || m_xwininfo.isEmpty())
        QSKIP("needs Xvfb (xvfb) and xwininfo (x11-utils)");
    m_display = startXvfb(m_x);
    QVERIFY2(!m_display.isEmpty(), "Xvfb gave no display");
}

void TestStatusArea::cleanupTestCase()
{
    m_x.terminate();
    m_x.waitForFinished(5000);
}

QList<MenuItem> TestStatusArea::menu()
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_item, m_menuPath, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = m_bus->bus().call(call);
    QList<MenuItem> items;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        readLayout(reply.arguments().at(1).value<QDBusArgument>(), items);
    return items;
}

bool TestStatusArea::click(const QString &label)
{
    for (const MenuItem &item : menu()) {
        if (item.props.value(u"label"_s).toString() != label)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(m_item, m_menuPath, u"com.canonical.dbusmenu"_s, u"Event"_s);
        call << item.id << u"clicked"_s << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return m_bus->bus().call(call).type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

QString TestStatusArea::windowMapState()
{
    QProcess info;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    info.setProcessEnvironment(env);
    info.start(m_xwininfo, {u"-root"_s, u"-tree"_s});
    info.waitForFinished(10000);
    // The clock's top-level window: the one whose name is the date caption.
    const QRegularExpression line(u"^\\s+(0x[0-9a-f]+) \"[A-Z][a-z]+ \\d\\d\\([A-Z][a-z]{2}\\)\""_s);
    for (const QString &l : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        QProcess one;
        one.setProcessEnvironment(env);
        one.start(m_xwininfo, {u"-id"_s, m.captured(1)});
        one.waitForFinished(10000);
        const QString out = QString::fromUtf8(one.readAllStandardOutput());
        const qsizetype at = out.indexOf(u"Map State: "_s);
        if (at >= 0)
            return out.mid(at + 11).section(u'\n', 0, 0).trimmed();
    }
    return {};
}

void TestStatusArea::iconMenuAndItems()
{
    PrivateBus bus;
    m_bus = &bus;
    QVERIFY(bus.connected());
    QVERIFY(bus.startMock({Watcher, WatcherPath, Watcher}, Watcher));
    // The watcher a panel runs: a host is there, items register with it.
    QDBusMessage props =
        QDBusMessage::createMethodCall(Watcher, WatcherPath, u"org.freedesktop.DBus.Mock"_s, u"AddProperties"_s);
    props << Watcher
          << QVariantMap{{u"IsStatusNotifierHostRegistered"_s, true},
                         {u"ProtocolVersion"_s, 0},
                         {u"RegisteredStatusNotifierItems"_s, QStringList()}};
    QCOMPARE(bus.bus().call(props).type(), QDBusMessage::ReplyMessage);
    QDBusMessage method =
        QDBusMessage::createMethodCall(Watcher, WatcherPath, u"org.freedesktop.DBus.Mock"_s, u"AddMethod"_s);
    method << Watcher << u"RegisterStatusNotifierItem"_s << u"s"_s << QString() << QString();
    QCOMPARE(bus.bus().call(method).type(), QDBusMessage::ReplyMessage);

    QTemporaryDir work;
    QTemporaryDir config;
    QProcess clock;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    env.insert(u"XDG_CURRENT_DESKTOP"_s, u"none"_s);
    env.remove(u"XDG_RUNTIME_DIR"_s);
    // In a sanitizer build: libxkbcommon-x11 reads the keymap's names past their end, harmlessly, which the
    // strict string checks would stop the clock for; and Qt's D-Bus status icon leaves its menu's items behind
    // at the end, which leak checking would count against the clock.
    if (env.contains(u"ASAN_OPTIONS"_s))
        env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0:abort_on_error=1:strict_string_checks=0"_s);
    clock.setProcessEnvironment(env);
    clock.setWorkingDirectory(work.path());
    clock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clock.start(QString::fromUtf8(NIRP_CLOCK_PATH), {});
    QVERIFY(clock.waitForStarted(10000));
    const auto endClock = killAtScopeEnd(clock);

    // The icon registers with the watcher.
    QTRY_VERIFY_WITH_TIMEOUT(!bus.calls(Watcher, WatcherPath).isEmpty(), 30000);
    const auto registered = bus.calls(Watcher, WatcherPath).front();
    QCOMPARE(registered.first, u"RegisterStatusNotifierItem"_s);
    m_item = registered.second.value(0).toString();
    if (!m_item.startsWith(u':'))
        m_item = m_item.section(u'/', 0, 0);
    QDBusMessage get = QDBusMessage::createMethodCall(m_item, u"/StatusNotifierItem"_s,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.kde.StatusNotifierItem"_s << u"Menu"_s;
    const QDBusMessage menuReply = bus.bus().call(get);
    QCOMPARE(menuReply.type(), QDBusMessage::ReplyMessage);
    m_menuPath = menuReply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    QVERIFY(!m_menuPath.isEmpty());

    // The tooltip: the time over the date caption.
    get.setArguments({u"org.kde.StatusNotifierItem"_s, u"ToolTip"_s});
    const QDBusMessage tipReply = bus.bus().call(get);
    QCOMPARE(tipReply.type(), QDBusMessage::ReplyMessage);
    const QDBusArgument tip = tipReply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    while (!tip.atEnd()) {
        tip.beginStructure();
        int w = 0, h = 0;
        QByteArray bytes;
        tip >> w >> h >> bytes;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    const QString shown = title + text;
    QVERIFY2(
        QRegularExpression(u"^[AP]M \\d\\d:\\d\\d\n[A-Z][a-z]+ \\d\\d\\([A-Z][a-z]{2}\\)$"_s).match(shown).hasMatch(),
        qPrintable(shown));

    // The menu as a panel reads it: the items in order, "Stop alarm" only while the alarm rings.
    QStringList labels;
    QStringList visible;
    for (const MenuItem &item : menu()) {
        const QString label = item.props.value(u"label"_s).toString();
        if (label.isEmpty())
            continue;
        labels << label;
        if (item.props.value(u"visible"_s, true).toBool())
            visible << label;
    }
    QCOMPARE(labels,
             (QStringList{u"Speak the time"_s, u"Show/Hide clock"_s, u"Stop alarm"_s, u"Start at login"_s, u"End"_s}));
    QCOMPARE(visible, (QStringList{u"Speak the time"_s, u"Show/Hide clock"_s, u"Start at login"_s, u"End"_s}));

    // Show/Hide hides the window to the icon and brings it back.
    QTRY_COMPARE_WITH_TIMEOUT(windowMapState(), u"IsViewable"_s, 20000);
    QVERIFY(click(u"Show/Hide clock"_s));
    QTRY_COMPARE_WITH_TIMEOUT(windowMapState(), u"IsUnMapped"_s, 20000);
    QVERIFY(click(u"Show/Hide clock"_s));
    QTRY_COMPARE_WITH_TIMEOUT(windowMapState(), u"IsViewable"_s, 20000);

    // Start at login writes the entry, hidden to the icon, for this working folder.
    const QString entry = config.path() + u"/autostart/io.github.nirp.Nirp.desktop"_s;
    QVERIFY(click(u"Start at login"_s));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 20000);
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text2 = f.readAll();
    QVERIFY(text2.contains("\nPath=" + QFile::encodeName(QDir(work.path()).canonicalPath()) + '\n'));
    QVERIFY(text2.contains(" --hidden\n"));
    QVERIFY(click(u"Start at login"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(entry), 20000);

    // End ends the clock.
    QVERIFY(click(u"End"_s));
    QVERIFY(clock.waitForFinished(30000));
    QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.exitCode(), 0);
    m_bus = nullptr;
}

QTEST_GUILESS_MAIN(TestStatusArea)
#include "tst_statusarea.moc"
