#pragma once

// What the helper programs of bench_audio print on standard output: "nirpbench <event> <ns>", with the
// time read from the benchmark's clock (MonotonicClock.h).

#include "MonotonicClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace nirpbench {

inline void report(const char *event, qint64 ns = monotonicNs())
{
    std::printf("nirpbench %s %lld\n", event, static_cast<long long>(ns));
    std::fflush(stdout);
}

// Reports "window" once, when the first expose of any top-level window has been handled, that is, when the
// window has been painted for the first time. Install it on the application before the window is shown.
class FirstFrameReporter final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose) {
            const auto *window = qobject_cast<QWindow *>(watched);
            if (window != nullptr && window->isExposed()) {
                m_done = true;
                // Queued behind the expose's own handling, which paints and flushes the window.
                QTimer::singleShot(0, this, [] { report("window"); });
            }
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace nirpbench
