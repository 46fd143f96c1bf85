// How long the real clock takes to end on SIGTERM, from the signal to the end of the process, in each state
// it can be in: idle; just after an announcement, while the sound output is still open; in the middle of a
// clip minutes long; with the alarm ringing; with the birthday notice up during start-up. The states come at a
// faked wall-clock time (libfaketime), sound goes to SDL's disk driver.
//
//   bench_end [runs] [clock program]     (default 5 runs of the clock of this build)
//
// A clock that has not ended 10 s after the signal is killed and counted as "> 10000".

#include "FakedClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int GiveUpMs = 10000;

enum class Reach
{
    Started,      // the folder lock is taken, and a moment has passed
    Sound,        // the recording has begun
    SoundStopped, // the recording has begun, and then stopped growing: the announcement is over
};

struct State
{
    const char *name;
    QString fakeStart;
    bool alarm;
    int clipSeconds;
    Reach reach;
};

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.hasExpired(ms))
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Milliseconds from the signal to the end; -1 when the state was not reached.
qint64 endOnce(const QString &program, const State &s)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !writeClockFolder(folder.path(), clockSettings(s.alarm, u"07:30"_s), s.clipSeconds))
        return -1;
    const QString lock = folder.path() + u"/.nirp.lock"_s;
    const QString recording = folder.path() + u"/out.raw"_s;
    QProcess clock;
    startFakedClock(clock, program, folder.path(), s.fakeStart, recording);
    if (!clock.waitForStarted(10000))
        return -1;
    bool reached = false;
    switch (s.reach) {
    case Reach::Started:
        reached = waitFor([&] { return QFileInfo::exists(lock); }, 30000);
        QThread::msleep(500);
        break;
    case Reach::Sound:
        reached = waitFor([&] { return QFileInfo(recording).size() > 0; }, 30000);
        QThread::msleep(500);
        break;
    case Reach::SoundStopped:
        reached = waitFor([&] { return QFileInfo(recording).size() > 0; }, 30000);
        if (reached) {
            // SDL's disk driver writes a buffer at a time: the sound has stopped once nothing came for 300 ms.
            qint64 last = -1;
            QElapsedTimer still;
            reached = waitFor(
                [&] {
                    const qint64 now = QFileInfo(recording).size();
                    if (std::exchange(last, now) != now)
                        still.start();
                    return still.hasExpired(300);
                },
                30000);
        }
        break;
    }
    if (!reached || clock.state() != QProcess::Running) {
        clock.kill();
        clock.waitForFinished();
        return -1;
    }
    QElapsedTimer took;
    took.start();
    ::kill(pid_t(clock.processId()), SIGTERM);
    if (!clock.waitForFinished(GiveUpMs)) {
        clock.kill();
        clock.waitForFinished();
        return GiveUpMs + 1;
    }
    return took.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 5;
    const QString program = args.size() > 2 ? args[2] : QString::fromUtf8(NIRP_PROGRAM);
    if (fakeTimeLibrary().isEmpty()) {
        std::fprintf(stderr, "bench_end: needs libfaketime\n");
        return 1;
    }
    const State states[] = {
        {"idle", u"2027-05-17 10:30:10"_s, false, 300, Reach::Started},
        // The output closes 1.5 s after the last clip; the signal comes before that.
        {"just spoke (output open)", u"2027-05-17 10:59:58"_s, false, 1, Reach::SoundStopped},
        {"speaking a 300 s clip", u"2027-05-17 10:59:58"_s, false, 300, Reach::Sound},
        {"alarm ringing", u"2027-05-17 07:29:58"_s, true, 300, Reach::Sound},
        {"birthday notice up", u"2027-01-23 10:30:10"_s, false, 300, Reach::Started},
    };
    std::printf("SIGTERM to the end of %s, %d runs a state (ms)\n", qPrintable(program), runs);
    std::printf("%-28s %8s %8s %8s\n", "state", "min", "median", "max");
    for (const State &s : states) {
        QList<qint64> took;
        for (int i = 0; i < runs; ++i) {
            const qint64 ms = endOnce(program, s);
            if (ms >= 0)
                took.append(ms);
        }
        if (took.isEmpty()) {
            std::printf("%-28s %8s\n", s.name, "not reached");
            continue;
        }
        std::sort(took.begin(), took.end());
        const auto shown = [](qint64 ms) { return ms > GiveUpMs ? u"> %1"_s.arg(GiveUpMs) : QString::number(ms); };
        std::printf("%-28s %8s %8s %8s\n", s.name, qPrintable(shown(took.front())),
                    qPrintable(shown(took[took.size() / 2])), qPrintable(shown(took.back())));
    }
    return 0;
}
