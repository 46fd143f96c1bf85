/*
 * Ties the clock window to an alarm notification, to tooltips and, when a status area was
 * reported, to a tray icon with a menu. The tray and menu pointers stay null without that area, so
 * code that runs in both cases tests them first. A new window title or the minute timer leads to
 * refreshToolTips, which arms the timer again. Ringing flows from the window to the notification
 * and the "Stop alarm" item, and a stop from either flows back through stopAlarm.
 */
#include "DesktopPresence.h"

#include "AlarmNotification.h"
#include "AppIdentity.h"
#include "Autostart.h"
#include "Clock.h"
#include "NirpState.h"
#include "TimeText.h"
#include "frmNirp.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace Qt::StringLiterals;

DesktopPresence::DesktopPresence(frmNirp &window, const Clock &clock, const QDBusConnection &bus, bool trayAvailable,
                                 QObject *parent)
    : QObject(parent), m_window(window), m_clock(clock),
      m_notification(new AlarmNotification(bus, QCoreApplication::applicationName(), QString::fromUtf16(IconName),
                                           QString::fromUtf16(DesktopFileName), this))
{
    connect(&m_window, &frmNirp::attentionWanted, this, &DesktopPresence::ringingChanged);
    connect(m_notification, &AlarmNotification::stopRequested, this, &DesktopPresence::stopAlarm);
    connect(&m_window, &QWidget::windowTitleChanged, this, &DesktopPresence::refreshToolTips);
    if (trayAvailable)
        buildStatusIcon();
    else
        qCDebug(lcDesktop) << "no status area: the clock shows no status icon";
    // The first fill; with an icon it also starts the minute timer, which then keeps itself going.
    refreshToolTips();
}

DesktopPresence::~DesktopPresence()
{
    // The window is held by reference and must still exist here. Icon and menu have no parent, and
    // setContextMenu does not take the menu over, so both are deleted by hand, the icon before the
    // menu it refers to.
    m_window.removeEventFilter(this);
    delete m_tray;
    delete m_menu;
}

void DesktopPresence::buildStatusIcon()
{
    m_menu = new QMenu;
    mnuSpeak = m_menu->addAction(u"Speak the time"_s);
    mnuShowHide = m_menu->addAction(u"Show/Hide clock"_s);
    mnuStopAlarm = m_menu->addAction(u"Stop alarm"_s);
    mnuStopAlarm->setVisible(false);
    m_menu->addSeparator();
    mnuStartAtLogin = m_menu->addAction(u"Start at login"_s);
    mnuStartAtLogin->setCheckable(true);
    mnuStartAtLogin->setChecked(autostartOn(autostartPath()));
    m_menu->addSeparator();
    mnuTrayEnd = m_menu->addAction(u"End"_s);

    connect(mnuSpeak, &QAction::triggered, &m_window, &frmNirp::cmdNowTime_Click);
    connect(mnuShowHide, &QAction::triggered, this, &DesktopPresence::toggleWindow);
    connect(mnuStopAlarm, &QAction::triggered, this, &DesktopPresence::stopAlarm);
    // triggered comes from the user's click and not from setChecked, so bringing the tick in line
    // with the file does not write the file again.
    connect(mnuStartAtLogin, &QAction::triggered, this, &DesktopPresence::startAtLoginToggled);
    connect(mnuTrayEnd, &QAction::triggered, &m_window, &frmNirp::mnuEnd_Click);
    // The entry may have been changed elsewhere (nirp --autostart, the session's settings).
    connect(m_menu, &QMenu::aboutToShow, this, [this] { mnuStartAtLogin->setChecked(autostartOn(autostartPath())); });

    m_tray = new QSystemTrayIcon(nirpIcon());
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the click that opens the menu, must not toggle the window.
        if (reason == QSystemTrayIcon::Trigger)
            toggleWindow();
    });
    // Single shot, because each refresh works out its own delay to the next minute.
    m_minute.setSingleShot(true);
    m_minute.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_minute, &QTimer::timeout, this, &DesktopPresence::refreshToolTips);
    m_window.installEventFilter(this);
    m_tray->show();
}

QString DesktopPresence::statusToolTip() const
{
    NirpState state = m_window.state();
    // Formats from a local copy of the state; the first eight characters are the length of "AM
    // 07:05", which drops whatever follows the minutes.
    const QString time = FormatTime12(state, clockText(m_clock.currentTime())).left(8);
    return time + u'\n' + m_window.windowTitle();
}

void DesktopPresence::refreshToolTips()
{
    // Comes before the test for an icon, since the window's tooltip is wanted without one too.
    m_window.setToolTip(m_window.windowTitle());
    if (!m_tray)
        return;
    m_tray->setToolTip(statusToolTip());
    // Again at the start of the next minute.
    const QTime now = m_clock.currentTime();
    // At 07:05:42.300 this gives 18 * 1000 - 300 + 50 = 17750 ms, which ends 50 ms into 07:06.
    // Starting a running timer restarts it, so a title change in mid-minute adds no second one.
    m_minute.start((60 - now.second()) * 1000 - now.msec() + 50);
}

void DesktopPresence::ringingChanged(bool ringing)
{
    if (ringing)
        m_notification->show(m_window.state().AlarmTime);
    else
        m_notification->withdraw();
    if (mnuStopAlarm)
        mnuStopAlarm->setVisible(ringing);
}

void DesktopPresence::stopAlarm()
{
    // A Stop that comes after the ringing ended (a slow notification server, a menu left open) changes
    // nothing.
    if (m_window.tmrAlarmInt->isActive())
        m_window.cmdAlarmStop_Click();
}

void DesktopPresence::toggleWindow()
{
    // Without an icon a shown window stays, as nothing here could bring it back.
    if (m_window.isHidden() || m_window.isMinimized())
        showWindow();
    else if (m_tray)
        m_window.hide();
}

void DesktopPresence::showWindow(const QByteArray &activationToken)
{
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void DesktopPresence::startAtLoginToggled(bool on)
{
    // Started at login by the icon's menu, the clock starts as the icon, out of the way.
    const QString why = setAutostartHere(on, true);
    if (why.isEmpty())
        return;
    // The click has already flipped the tick, so after a failure it is set again from what the
    // entry really says.
    mnuStartAtLogin->setChecked(autostartOn(autostartPath()));
    m_tray->showMessage(u"Nirp"_s,
                        u"Starting at login could not be %1: %2"_s.arg(on ? u"switched on"_s : u"switched off"_s, why),
                        QSystemTrayIcon::Warning);
}

// Hiding waits for the next turn of the event loop, so that it does not happen inside the state
// change itself, and the state is tested again because the window may have been restored by then.
// The event is passed on, not swallowed.
bool DesktopPresence::eventFilter(QObject *watched, QEvent *e)
{
    // Minimised, the window goes to the icon; the icon brings it back.
    if (watched == &m_window && e->type() == QEvent::WindowStateChange && m_tray && m_window.isMinimized())
        QTimer::singleShot(0, &m_window, [this] {
            if (m_window.isMinimized())
                m_window.hide();
        });
    return QObject::eventFilter(watched, e);
}
