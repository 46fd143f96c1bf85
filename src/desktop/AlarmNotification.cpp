/*
 * Shows, replaces and withdraws one desktop notification over D-Bus, known by the id the server
 * gives it. show() sends Notify and returns; the reply, arriving later through the event loop,
 * stores the id in m_id, which the slots for the server's two signals compare with theirs. As a
 * reply can come after withdraw() or a newer show(), m_wanted and m_request decide whether its id
 * is kept or closed.
 */
#include "AlarmNotification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString Service = u"org.freedesktop.Notifications"_s;
const QString Path = u"/org/freedesktop/Notifications"_s;
const QString Interface = u"org.freedesktop.Notifications"_s;

// Urgency "critical": servers keep it on screen until it is withdrawn or answered.
constexpr uchar Critical = 2;

} // namespace

AlarmNotification::AlarmNotification(const QDBusConnection &bus, const QString &appName, const QString &iconName,
                                     const QString &desktopEntry, QObject *parent)
    : QObject(parent), m_bus(bus), m_appName(appName), m_iconName(iconName), m_desktopEntry(desktopEntry)
{
    if (!m_bus.isConnected()) {
        qCDebug(lcDesktop) << "no session bus: the ringing alarm shows no notification";
        return;
    }
    m_bus.connect(Service, Path, Interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, u"NotificationClosed"_s, this, SLOT(onNotificationClosed(uint, uint)));
}

AlarmNotification::~AlarmNotification()
{
    if (m_id != 0)
        m_bus.call(closeCall(m_id), QDBus::Block, 500);
}

QString AlarmNotification::summaryFor(const QString &alarmTime)
{
    return alarmTime.isEmpty() ? u"Alarm"_s : u"Alarm "_s + alarmTime;
}

void AlarmNotification::show(const QString &alarmTime)
{
    if (!m_bus.isConnected())
        return;
    m_wanted = true;
    const quint64 request = ++m_request;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, u"Notify"_s);
    // The urgency has to travel as a D-Bus byte, which a uchar in the variant becomes; an int
    // would go out as another type.
    const QVariantMap hints{{u"urgency"_s, QVariant::fromValue(Critical)},
                            {u"desktop-entry"_s, m_desktopEntry},
                            {u"category"_s, u"alarm"_s}};
    // m_id goes as the id to replace, 0 asking for a new notification. The closing 0 means that it
    // does not expire by itself.
    call << m_appName << m_id << m_iconName << summaryFor(alarmTime) << QString()
         << QStringList{QString::fromUtf16(StopAction), u"Stop"_s} << hints << qint32(0);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCDebug(lcDesktop) << "no notification for the alarm:" << reply.error().message();
            return;
        }
        const uint id = reply.value();
        // Two quick calls of show() that both send 0 may get 12 and 13: 12 answers the older
        // request and is closed. If both replaced 12, both replies carry 12, and closing it for
        // the older one would take away the notification still shown.
        if (!m_wanted || request != m_request) {
            if (id != m_id)
                close(id);
            return;
        }
        m_id = id;
    });
}

void AlarmNotification::withdraw()
{
    m_wanted = false;
    if (m_id != 0)
        close(m_id);
    // Cleared without waiting for NotificationClosed, so that the next show() asks for a new
    // notification.
    m_id = 0;
}

QDBusMessage AlarmNotification::closeCall(uint id) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, u"CloseNotification"_s);
    call << id;
    return call;
}

void AlarmNotification::close(uint id)
{
    m_bus.asyncCall(closeCall(id));
}

void AlarmNotification::onActionInvoked(uint id, const QString &action)
{
    if (id != 0 && id == m_id && action == QString::fromUtf16(StopAction))
        Q_EMIT stopRequested();
}

void AlarmNotification::onNotificationClosed(uint id, uint)
{
    if (id == m_id)
        m_id = 0;
}
