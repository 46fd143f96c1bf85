#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

class frmNirp;
class AlarmNotification;
class Clock;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The clock's ties to the desktop around its window: the ringing alarm as a notification whose "Stop" stops
// it; the full date caption as the window's tooltip, for window frames too narrow to show the title; and,
// where the desktop has a status area, a status icon with the time and date and a menu. Made once the window
// is loaded; where the desktop offers none of it, the window behaves exactly as without it.
class DesktopPresence : public QObject
{
    Q_OBJECT
public:
    // trayAvailable: whether the desktop shows status icons (QSystemTrayIcon::isSystemTrayAvailable()).
    DesktopPresence(frmNirp &window, const Clock &clock, const QDBusConnection &bus, bool trayAvailable,
                    QObject *parent = nullptr);
    ~DesktopPresence() override;

    AlarmNotification &notification() { return *m_notification; }
    // The status icon and its menu; null without a status area.
    QSystemTrayIcon *statusIcon() const { return m_tray; }
    QMenu *statusMenu() const { return m_menu; }
    // The status icon's tooltip: the time ("AM 07:05") over the date caption.
    QString statusToolTip() const;

    // The menu's items.
    QAction *mnuSpeak = nullptr;
    QAction *mnuShowHide = nullptr;
    QAction *mnuStopAlarm = nullptr;
    QAction *mnuStartAtLogin = nullptr;
    QAction *mnuTrayEnd = nullptr;

    // Shows the window, or hides it to the icon when it is shown (the icon's click and "Show/Hide clock").
    void toggleWindow();
    // Shows the window, in front: from the icon, or for a later start in the folder, whose desktop's token
    // for raising a window (XDG_ACTIVATION_TOKEN) Wayland wants.
    void showWindow(const QByteArray &activationToken = {});

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void ringingChanged(bool ringing);
    void stopAlarm();
    void buildStatusIcon();
    void refreshToolTips();
    void startAtLoginToggled(bool on);

    frmNirp &m_window;
    const Clock &m_clock;
    AlarmNotification *m_notification = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
    // The status icon's time changes once a minute.
    QTimer m_minute;
};
