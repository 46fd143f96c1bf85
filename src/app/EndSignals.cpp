/*
 * Turns a termination signal into an ordinary event. The handler records the signal's number and
 * writes a byte to a socket pair, whose other end wakes a notifier that runs the caller's function
 * in the event loop. The number stays recorded, so the process can finally die of that same
 * signal.
 */
#include "EndSignals.h"

#include "PlayWav.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int signalPipe[2] = {-1, -1};
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Only async-signal-safe work here: two lock-free stores, and one byte into the pipe, read on the event loop.
void onSignal(int sig)
{
    const int savedErrno = errno;
    received.store(sig, std::memory_order_relaxed);
    stopAllClips();
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void catchEndSignals()
{
    // A repeated call finds the pair open and changes nothing. Non-blocking ends keep a full
    // buffer from stalling the handler and let the draining loop stop once empty.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : EndSignals)
        sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;
    for (int sig : EndSignals)
        ::sigaction(sig, &sa, nullptr);
}

int endSignal()
{
    return received.load(std::memory_order_relaxed);
}

void endOnTerminationSignals(QObject *context, std::function<void()> end)
{
    catchEndSignals();
    if (signalPipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        end();
    });
}

void dieOfEndSignal()
{
    const int sig = endSignal();
    if (sig == 0)
        return;
    ::signal(sig, SIG_DFL);
    // A blocked signal would only stay pending after raise, so it is unblocked first. For SIGTERM
    // the fallback exit status is 128 + 15 = 143.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}
