#pragma once

// A D-Bus session bus of the test's own (dbus-daemon), and python3-dbusmock servers on it, so that the
// desktop's services are met as they are, without the host's session.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

class PrivateBus
{
public:
    PrivateBus()
    {
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        m_address = QStringLiteral("unix:path=") + socket;
        start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + m_address});
        for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
            QTest::qWait(25);
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("nirp-test-%1").arg(quintptr(this))));
    }
    ~PrivateBus()
    {
        const QString name = m_bus->name();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(name);
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            QProcess *p = it->get();
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    QDBusConnection &bus() { return *m_bus; }
    QString address() const { return m_address; }
    bool connected() const { return m_bus->isConnected(); }

    // Starts `python3 -m dbusmock --template <name>` on the bus; true once it owns busName.
    bool startMock(const QString &templateName, const QString &busName)
    {
        return startMock(QStringList{QStringLiteral("--template"), templateName}, busName);
    }

    // Starts `python3 -m dbusmock <arguments>`; true once it owns busName.
    bool startMock(const QStringList &arguments, const QString &busName)
    {
        // Debian's python3, whose dbusmock is Debian's package, whatever python3 comes first on PATH.
        QString python = QStringLiteral("/usr/bin/python3");
        if (!QFile::exists(python))
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        start(python, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
        for (int i = 0; i < 400; ++i) {
            if (m_bus->interface()->isServiceRegistered(busName))
                return true;
            if (m_processes.back()->state() == QProcess::NotRunning)
                return false;
            QTest::qWait(25);
        }
        return false;
    }

    // The calls a mock object received, as dbusmock records them: (method, arguments).
    QList<std::pair<QString, QVariantList>> calls(const QString &busName, const QString &path)
    {
        const QDBusMessage reply = m_bus->call(QDBusMessage::createMethodCall(
            busName, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
        QList<std::pair<QString, QVariantList>> out;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return out;
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            quint64 time = 0;
            QString method;
            QDBusArgument inner;
            arg.beginStructure();
            arg >> time >> method;
            QVariantList args;
            arg.beginArray();
            while (!arg.atEnd()) {
                QDBusVariant v;
                arg >> v;
                args << v.variant();
            }
            arg.endArray();
            arg.endStructure();
            out.append({method, args});
        }
        arg.endArray();
        return out;
    }

    // Has the mock object emit a signal, as its server would.
    bool emitSignal(const QString &busName, const QString &path, const QString &interface, const QString &name,
                    const QString &signature, const QVariantList &args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                           QStringLiteral("EmitSignal"));
        call << interface << name << signature << QVariant::fromValue(args);
        return m_bus->call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    void start(const QString &program, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        // Gone with the test, whatever ends it.
        p->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        p->start(program, args);
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
    }

    QTemporaryDir m_dir;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
