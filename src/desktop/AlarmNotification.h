#pragma once

#include "DesktopLog.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

// The ringing alarm as a desktop notification (org.freedesktop.Notifications): "Alarm 07:30" with the clock's
// icon and a "Stop" action, shown while the alarm rings, so that a hidden or covered window does not let it
// go unnoticed. Every call to the server is asynchronous: the window never waits for it. Without a session
// bus or without a notification server nothing is shown and nothing else changes.
class AlarmNotification : public QObject
{
    Q_OBJECT
public:
    // The action key of "Stop".
    static constexpr char16_t StopAction[] = u"stop";

    // appName is the sender's name the server shows, iconName the icon theme's name of the clock's icon and
    // desktopEntry the desktop file's name without ".desktop".
    AlarmNotification(const QDBusConnection &bus, const QString &appName, const QString &iconName,
                      const QString &desktopEntry, QObject *parent = nullptr);
    // Withdraws a notification still shown, waiting a moment for the server: the program is ending, and a
    // request left queued would be lost with it.
    ~AlarmNotification() override;

    // "Alarm " and the alarm time as set: "Alarm 07:30".
    static QString summaryFor(const QString &alarmTime);

    // Shows the notification for the alarm at alarmTime; shown already, it is replaced.
    void show(const QString &alarmTime);
    // Withdraws it; also one whose id the server has not sent yet.
    void withdraw();
    // Whether one is shown now (its id known, not closed).
    bool shown() const { return m_id != 0; }

Q_SIGNALS:
    // The user chose "Stop" on the notification.
    void stopRequested();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusMessage closeCall(uint id) const;
    void close(uint id);

    QDBusConnection m_bus;
    QString m_appName;
    QString m_iconName;
    QString m_desktopEntry;
    uint m_id = 0;
    // Ids the server has sent for notifications withdrawn meanwhile are closed when they come.
    bool m_wanted = false;
    // Which request the newest reply answers: a reply to an older show() is only closed.
    quint64 m_request = 0;
};
