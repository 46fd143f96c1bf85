/*
 * Loads the processor with one stress-ng worker for each hardware thread, from start until stop,
 * the destructor or the timeout, whichever comes first.
 */
#pragma once

// Full CPU load: stress-ng on every core.
#include "Util.h"

#include <QProcess>

#include <algorithm>
#include <thread>

namespace nirpbench {

using namespace Qt::StringLiterals;

class Stress
{
public:
    ~Stress() { stop(); }
    bool start(int seconds)
    {
        // hardware_concurrency may return 0 when the count is unknown; one worker is started then.
        const int cores = std::max(1, int(std::thread::hardware_concurrency()));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithParent(m_process);
        // The timeout bounds the load by itself, so it must cover the whole measurement.
        m_process.start(u"stress-ng"_s, {u"--cpu"_s, QString::number(cores), u"--timeout"_s,
                                         QString::number(seconds) + u's', u"--quiet"_s});
        if (!m_process.waitForStarted(5000))
            return false;
        sleepMs(1000); // let every worker get going
        return m_process.state() == QProcess::Running;
    }
    void stop() { endProcess(m_process, 5000); }

private:
    QProcess m_process;
};

} // namespace nirpbench
