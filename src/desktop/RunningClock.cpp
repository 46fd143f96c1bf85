/*
 * Holds both ends of a one-line exchange over a Unix socket in the working folder. askRunningClock
 * is the blocking client, bounded by a deadline; ClockListener is the non-blocking server, where
 * socket notifiers lead from listen to onConnection to readRequest and from there to the signals.
 * The socket's name is relative, so both sides need the same current folder, and the listener must
 * still be in it when its destructor removes the file.
 */
#include "RunningClock.h"

#include "DesktopLog.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDesktop, "nirp.desktop", QtWarningMsg)

namespace {

// One line each way: "show <token>\n" or "say\n", answered by "ok\n".
constexpr qsizetype MaxRequest = 4096;

sockaddr_un socketAddress()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The array's size counts its closing zero, so the copy below is terminated; a name too long
    // for the address fails to compile.
    static_assert(sizeof ClockSocketName <= sizeof address.sun_path);
    std::memcpy(address.sun_path, ClockSocketName, sizeof ClockSocketName);
    return address;
}

qint64 nowMs()
{
    // Monotonic time, so that setting the system clock cannot stretch or cut the wait.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

bool askRunningClock(ClockRequest request, int timeoutMs)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_un address = socketAddress();
    // Fails both when there is no socket file and when a leftover file has no listener behind it.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    QByteArray line = request == ClockRequest::Say ? QByteArray("say") : QByteArray("show");
    if (request == ClockRequest::Show) {
        const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
        // A newline would end the request early. The longest token let through is 4087 bytes,
        // which makes "show ", token and newline 4093, within MaxRequest. A token left out still
        // leaves a plain "show".
        if (!token.isEmpty() && !token.contains('\n') && token.size() < MaxRequest - 8)
            line += ' ' + token;
    }
    line += '\n';
    // MSG_NOSIGNAL turns a peer that has gone into an error here instead of a SIGPIPE that would
    // end the process.
    if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size()) {
        ::close(fd);
        return false;
    }
    // A listener took the request; its answer says it was read. A clock in the middle of an announcement
    // reads it once the announcement is over, so no answer in time still counts as taken.
    const qint64 until = nowMs() + timeoutMs;
    char answer[8];
    qsizetype got = 0;
    // Stops at the three bytes of "ok\n", at the deadline or when the peer hangs up. The time left
    // is taken from the fixed deadline on each round: with 500 ms, an interruption after 200
    // leaves 300, not a new 500.
    for (qint64 left = timeoutMs; left > 0 && got < 3; left = until - nowMs()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::recv(fd, answer + got, size_t(3 - got), 0);
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return true;
}

ClockListener::ClockListener(QObject *parent) : QObject(parent) {}

ClockListener::~ClockListener()
{
    // m_fd is set only once listening succeeded, so an object that failed to listen does not
    // remove a socket file here.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(ClockSocketName);
    }
    for (const auto &[fd, request] : m_pending.asKeyValueRange()) {
        Q_UNUSED(request);
        ::close(fd);
    }
}

// bind refuses a path that exists, so any old file is removed first; a running clock's socket
// would lose its name the same way, hence the need for the folder's lock.
bool ClockListener::listen()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(ClockSocketName);
    const sockaddr_un address = socketAddress();
    // The mask belongs to the whole process, so it is put back straight after bind.
    const mode_t mask = ::umask(077); // the socket is the user's alone
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        qCDebug(lcDesktop) << "a later start cannot reach this clock:" << std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ClockListener::onConnection);
    return true;
}

void ClockListener::onConnection()
{
    int fd = -1;
    // Takes every waiting connection; the non-blocking socket ends the loop with an error instead
    // of holding the window thread.
    while ((fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        // Only the clock's own user may ask it (the socket's mode says so too, where the folder allows it).
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        m_pending.insert(fd, QByteArray());
        auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd, notifier] {
            if (readRequest(fd)) {
                // The notifier goes before the descriptor is closed, so it does not watch a closed
                // number or one given out again.
                delete notifier;
                ::close(fd);
                m_pending.remove(fd);
            }
        });
    }
}

bool ClockListener::readRequest(int fd)
{
    QByteArray &request = m_pending[fd];
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Nothing to read yet: the connection stays pending and its notifier calls again.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    // A request may come in pieces, such as "sh" and then "ow\n", and is gathered until its
    // newline.
    if (n > 0)
        request.append(buffer, n);
    const qsizetype end = request.indexOf('\n');
    if (end < 0)
        return n <= 0 || request.size() > MaxRequest; // gone, or not a request of ours
    const QByteArray line = request.left(end);
    ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
    // After the answer has gone: speaking holds the window thread for the announcement.
    QTimer::singleShot(0, this, [this, line] {
        // "show abc" gives the token "abc", and a bare "show" an empty one. Any other line has
        // been answered but raises no signal.
        if (line == "say")
            Q_EMIT sayWanted();
        else if (line == "show" || line.startsWith("show "))
            Q_EMIT showWanted(line.mid(5));
    });
    return true;
}
