#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Keeps presses made while an announcement held the window thread from acting once it has ended. The window
// system queues them meanwhile and delivers them afterwards, when the "Time" button shows again, so that each
// one would start another announcement. Raised when a clip has played, the fence drops the mouse presses,
// releases and double-clicks and the key presses and releases addressed to the window or anything it owns
// (its controls, menus and boxes) until the event loop has taken in what was queued, then it falls. Input for
// the controls that were there to be pressed during the announcement (the "Stop" buttons) passes, and so do
// the keys of text typed into a field.
class InputFence final : public QObject
{
    Q_OBJECT
public:
    InputFence(QWidget *window, QList<QWidget *> passing);
    ~InputFence() override;

    void raise();
    bool isRaised() const { return m_waits >= 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void loopWaits();
    void lower();
    bool fenced(QObject *receiver, const QEvent *e) const;

    QWidget *m_window;
    QList<QWidget *> m_passing;
    int m_waits = -1; // times the event loop went to wait since the fence was raised; -1 when down
};
