#include "DesktopPresence.h"

#include "AlarmNotification.h"
#include "AppIdentity.h"
#include "frmNirp.h"

#include <QCoreApplication>
#include <QTimer>

DesktopPresence::DesktopPresence(frmNirp &window, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_window(window),
      m_notification(new AlarmNotification(bus, QCoreApplication::applicationName(), QString::fromUtf16(IconName),
                                           QString::fromUtf16(DesktopFileName), this))
{
    connect(&m_window, &frmNirp::attentionWanted, this, &DesktopPresence::ringingChanged);
    connect(m_notification, &AlarmNotification::stopRequested, this, [this] {
        // A Stop that comes after the ringing ended (the server was slow) changes nothing.
        if (m_window.tmrAlarmInt->isActive())
            m_window.cmdAlarmStop_Click();
    });
}

DesktopPresence::~DesktopPresence()
{
    m_notification->withdraw();
}

void DesktopPresence::ringingChanged(bool ringing)
{
    if (ringing)
        m_notification->show(m_window.state().AlarmTime);
    else
        m_notification->withdraw();
}
