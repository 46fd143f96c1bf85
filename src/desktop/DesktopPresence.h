#pragma once

#include <QDBusConnection>
#include <QObject>

class frmNirp;
class AlarmNotification;

// The clock's ties to the desktop around its window: the ringing alarm as a notification whose "Stop" stops
// it. Made once the window is loaded; where the desktop offers none of it, the window behaves as without it.
class DesktopPresence : public QObject
{
    Q_OBJECT
public:
    DesktopPresence(frmNirp &window, const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopPresence() override;

    AlarmNotification &notification() { return *m_notification; }

private:
    void ringingChanged(bool ringing);

    frmNirp &m_window;
    AlarmNotification *m_notification = nullptr;
};
