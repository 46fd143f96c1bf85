// The real clock read as a screen reader reads it: on a real X server (Xvfb) with a private session bus and the
// AT-SPI bus of its own, the tree Qt's bridge exports is walked over D-Bus. Menus and buttons are pressed through
// their AT-SPI actions, as a reader's user does. Every control that shows and takes the focus must have a role
// that says what it is and a name that is not empty, not only a number and not a control name of the code.
// Needs Xvfb (xvfb), dbus-daemon (dbus) and at-spi-bus-launcher (at-spi2-core); skipped without them.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An object of the tree: the bus name of its application and its path there.
struct Ref
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &a, const Ref &r)
{
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r)
{
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

} // namespace

Q_DECLARE_METATYPE(Ref)

namespace {

const QString AccessibleIface = u"org.a11y.atspi.Accessible"_s;

// AT-SPI state bits (AtspiStateType).
constexpr int StateFocusable = 11;
constexpr int StateShowing = 25;
// AT-SPI roles (AtspiRole) that say nothing of a control: invalid, filler, unknown, redundant object. Readers go
// by this number; the role's name, which Qt also exports, may say more than the reader will ("clock").
const QList<uint> SayNothing{0, 20, 67, 86};

struct Node
{
    Ref ref;
    QString role; // its name, for messages and to find a control
    uint roleId = 0;
    QString name;
    QString path; // names from the top, for messages
    bool focusable = false;
    bool showing = false;
};

// A helper process of the test, ended with it.
struct Helper
{
    QProcess p;
    ~Helper()
    {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(5000))
                p.kill();
        }
    }
};

// The first line a process writes on its standard output.
QString firstLine(QProcess &p)
{
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    return QString::fromLocal8Bit(out.left(out.indexOf('\n')).trimmed());
}

} // namespace

class TestAtspi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyReachableControlIsNamed_data();
    void everyReachableControlIsNamed();

private:
    QDBusMessage call(const Ref &r, const QString &iface, const QString &method, const QVariantList &args = {});
    QList<Ref> children(const Ref &r);
    QString name(const Ref &r);
    void walk(const Ref &r, const QString &path, QList<Node> &out, int depth, bool hiddenToo);
    QList<Node> appTree(bool hiddenToo = false);
    bool press(const QList<Node> &tree, const QString &role, const QRegularExpression &name);

    QString m_xvfb, m_bus, m_launcher;
    Helper m_server, m_sessionBus, m_a11yLauncher;
    QString m_display, m_sessionAddress;
    std::optional<QDBusConnection> m_a11y;
    Ref m_app;
};

void TestAtspi::initTestCase()
{
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    m_xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    m_bus = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    m_launcher = u"/usr/libexec/at-spi-bus-launcher"_s;
    if (m_xvfb.isEmpty() || m_bus.isEmpty() || !QFile::exists(m_launcher))
        QSKIP("needs Xvfb (xvfb), dbus-daemon (dbus) and at-spi-bus-launcher (at-spi2-core)");

    // The server picks a free display and writes its number to the descriptor named, here its stdout.
    m_server.p.start(m_xvfb,
                     {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_server.p.waitForStarted(10000));
    m_display = u':' + firstLine(m_server.p);
    QVERIFY2(m_display.size() > 1, "Xvfb gave no display number");

    m_sessionBus.p.start(m_bus, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_sessionBus.p.waitForStarted(10000));
    m_sessionAddress = firstLine(m_sessionBus.p);
    QVERIFY2(!m_sessionAddress.isEmpty(), "dbus-daemon gave no address");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionAddress);
    env.insert(u"DISPLAY"_s, m_display);
    m_a11yLauncher.p.setProcessEnvironment(env);
    m_a11yLauncher.p.start(m_launcher, {u"--launch-immediately"_s});
    QVERIFY(m_a11yLauncher.p.waitForStarted(10000));

    // The accessibility bus's address, from the launcher on the session bus.
    QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress, u"nirp-test-session"_s);
    QVERIFY(session.isConnected());
    QString address;
    const auto launched = [&] {
        const QDBusReply<QString> reply = session.call(
            QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
        address = reply.isValid() ? reply.value() : QString();
        return !address.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(launched(), 20000);
    m_a11y = QDBusConnection::connectToBus(address, u"nirp-test-a11y"_s);
    QVERIFY(m_a11y->isConnected());
}

QDBusMessage TestAtspi::call(const Ref &r, const QString &iface, const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(r.service, r.path.path(), iface, method);
    m.setArguments(args);
    return m_a11y->call(m, QDBus::Block, 10000);
}

QList<Ref> TestAtspi::children(const Ref &r)
{
    const QDBusMessage reply = call(r, AccessibleIface, u"GetChildren"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QList<Ref>>(reply.arguments().constFirst());
}

QString TestAtspi::name(const Ref &r)
{
    const QDBusMessage reply = call(r, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {AccessibleIface, u"Name"_s});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

void TestAtspi::walk(const Ref &r, const QString &path, QList<Node> &out, int depth, bool hiddenToo)
{
    if (depth > 20)
        return;
    Node n;
    n.ref = r;
    n.name = name(r);
    n.path = path + u'/' + n.name;
    const QDBusMessage role = call(r, AccessibleIface, u"GetRoleName"_s);
    n.role = role.arguments().isEmpty() ? QString() : role.arguments().constFirst().toString();
    const QDBusMessage roleId = call(r, AccessibleIface, u"GetRole"_s);
    n.roleId = roleId.arguments().isEmpty() ? 0 : roleId.arguments().constFirst().toUInt();
    const QDBusMessage state = call(r, AccessibleIface, u"GetState"_s);
    if (!state.arguments().isEmpty()) {
        QList<uint> bits;
        state.arguments().constFirst().value<QDBusArgument>() >> bits;
        const auto has = [&](int bit) { return bits.size() > bit / 32 && (bits[bit / 32] & (1u << (bit % 32))); };
        n.focusable = has(StateFocusable);
        n.showing = has(StateShowing);
    }
    out.append(n);
    // What is not shown is not read (but a closed menu's items can be pressed); the entries of a closed list
    // are the box's values, read with the box.
    if ((!n.showing && !hiddenToo) || n.role == u"combo box"_s)
        return;
    for (const Ref &c : children(r))
        walk(c, n.path, out, depth + 1, hiddenToo);
}

QList<Node> TestAtspi::appTree(bool hiddenToo)
{
    QList<Node> out;
    for (const Ref &window : children(m_app))
        walk(window, QString(), out, 0, hiddenToo);
    return out;
}

// Performs the first action (AT-SPI "Press") of the shown control with the role and a name that matches.
bool TestAtspi::press(const QList<Node> &tree, const QString &role, const QRegularExpression &pattern)
{
    for (const Node &n : tree)
        if (n.role == role && pattern.match(n.name).hasMatch()) {
            const QDBusMessage reply = call(n.ref, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {0});
            return reply.type() == QDBusMessage::ReplyMessage;
        }
    return false;
}

void TestAtspi::everyReachableControlIsNamed_data()
{
    QTest::addColumn<QString>("role");     // of the control pressed to reach the scene; none for the window
    QTest::addColumn<QString>("pressed");  // its name, a pattern
    QTest::addColumn<QString>("expected"); // a control the scene shows
    QTest::newRow("main window") << QString() << QString() << u"Announcement interval"_s;
    QTest::newRow("analog face") << u"menu item"_s << u"^Analog$"_s << u"^\\d\\d:\\d\\d:\\d\\d [AP]M$"_s;
    QTest::newRow("alarm panel") << u"push button"_s << u"^alarm "_s << u"^Alarm time$"_s;
    QTest::newRow("voice test") << u"menu item"_s << u"^Hour\\(Cont\\)$"_s << u"^Stop$"_s;
    QTest::newRow("Language Setting") << u"menu item"_s << u"^Language Set$"_s << u"^Slot 2, English: enabled$"_s;
}

void TestAtspi::everyReachableControlIsNamed()
{
    QFETCH(QString, role);
    QFETCH(QString, pressed);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        QFile ini(folder.filePath(u"nirp01.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "*ProgoNJa\r\nProgramer\r\n*JapaoNJa\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
    }
    QProcessEnvironment env;
    env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
    env.insert(u"HOME"_s, folder.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
    env.insert(u"DISPLAY"_s, m_display);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_sessionAddress);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    env.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    Helper clock;
    clock.p.setProcessEnvironment(env);
    clock.p.setWorkingDirectory(folder.path());
    clock.p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clock.p.start(QString::fromUtf8(NIRP_CLOCK_PATH), {});
    QVERIFY(clock.p.waitForStarted(10000));

    // The clock's application, once it has registered on the accessibility bus with its window.
    const Ref root{u"org.a11y.atspi.Registry"_s, QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s)};
    const auto registered = [&] {
        for (const Ref &app : children(root))
            if (name(app) == u"Nirp"_s && !children(app).isEmpty()) {
                m_app = app;
                return true;
            }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(registered(), 30000);

    const QRegularExpression shows(expected.startsWith(u'^') ? expected : u"^"_s + expected + u"$"_s);
    const auto sceneShown = [&] {
        for (const Node &n : appTree())
            if (n.showing && shows.match(n.name).hasMatch())
                return true;
        return false;
    };
    if (!role.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(press(appTree(true), role, QRegularExpression(pressed)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sceneShown(), 10000);

    // What the code calls its controls, which a reader must never say; numbers alone say nothing either.
    const QRegularExpression codeName(
        u"\\b((cmd|lbl|mnu|txt|chk|cmb|fra|tmr)[A-Z][A-Za-z]*|Combo1|Label[12]|Picture1|Timer2|frm[A-Z]\\w*)\\b"_s);
    const QRegularExpression onlyNumber(u"^[\\d\\s:.,+-]*$"_s);
    int reachable = 0;
    for (const Node &n : appTree()) {
        QVERIFY2(!codeName.match(n.name).hasMatch(), qPrintable(n.path));
        if (!n.focusable || !n.showing)
            continue;
        ++reachable;
        QVERIFY2(!SayNothing.contains(n.roleId),
                 qPrintable(u"%1 (%2) has role %3"_s.arg(n.path, n.role).arg(n.roleId)));
        QVERIFY2(!n.name.trimmed().isEmpty(), qPrintable(n.path + u" ("_s + n.role + u") has no name"_s));
        QVERIFY2(!onlyNumber.match(n.name).hasMatch(), qPrintable(n.path + u" is only a number"_s));
    }
    QVERIFY(reachable >= 5);
}

QTEST_GUILESS_MAIN(TestAtspi)
#include "tst_atspi.moc"
