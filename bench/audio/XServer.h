#pragma once

// The X server the start-up is measured on.
#include "Util.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace nirpbench {

using namespace Qt::StringLiterals;

// An Xvfb of the benchmark's own, as the window meets a desktop: a real X connection, with the pointer where
// the server puts it (the middle of the screen, away from the window).
class XServer
{
public:
    ~XServer() { endProcess(m_process, 3000); }

    bool start()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
            return false;
        endWithParent(m_process);
        m_process.start(u"Xvfb"_s,
                        {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        const QByteArray number = m_process.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_display = u":"_s + QString::fromLatin1(number);
        return true;
    }

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace nirpbench
