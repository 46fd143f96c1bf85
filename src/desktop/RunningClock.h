#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

// A running clock listens on a local socket in its working folder, so that a later start in the same folder
// asks it instead of starting a second clock: `nirp` brings its window forward, `nirp --say` has it speak.
// The socket is named relative to the folder, so a long folder name is no limit.
inline constexpr char ClockSocketName[] = ".nirp.socket";

enum class ClockRequest
{
    Show, // bring the window forward
    Say   // speak the time now
};

// Asks the clock running in the current folder; true once it has the request (a clock busy speaking takes it
// when it is done). False when no clock listens here. Plain system calls, no Qt application needed, so
// that it is quick enough to come before one is made. Waits at most timeoutMs for the clock's answer.
bool askRunningClock(ClockRequest request, int timeoutMs = 500);

// The running clock's side. Listen once the folder's lock is held: a socket file found then is a leftover.
class ClockListener : public QObject
{
    Q_OBJECT
public:
    explicit ClockListener(QObject *parent = nullptr);
    ~ClockListener() override;

    // Listens in the current folder; false (and logged) where it cannot (a read-only folder).
    bool listen();

Q_SIGNALS:
    // A later start asks for the window; `activationToken` is its desktop's token for raising a window
    // (XDG_ACTIVATION_TOKEN, empty when it had none).
    void showWanted(const QByteArray &activationToken);
    void sayWanted();

private:
    void onConnection();
    // Reads what a connection sent; true when it is done with (answered, gone or refused).
    bool readRequest(int fd);

    int m_fd = -1;
    // Connections not yet answered, and what they have sent so far.
    QHash<int, QByteArray> m_pending;
};
