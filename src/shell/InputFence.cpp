#include "InputFence.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

// `widget` or one of the widgets it belongs to, across windows (a box or a menu belongs to its parent).
bool within(const QWidget *widget, const QWidget *owner)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

} // namespace

InputFence::InputFence(QWidget *window, QList<QWidget *> passing) : m_window(window), m_passing(std::move(passing)) {}

InputFence::~InputFence()
{
    lower();
}

void InputFence::raise()
{
    if (!isRaised()) {
        QCoreApplication::instance()->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &InputFence::loopWaits);
    }
    m_waits = 0;
}

void InputFence::loopWaits()
{
    // The loop announces its first wait before it looks at the window system's queue and finds the input
    // that came in meanwhile; by the second wait all of that has been delivered here.
    if (++m_waits >= 2)
        lower();
}

void InputFence::lower()
{
    if (!isRaised())
        return;
    m_waits = -1;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
        disconnect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &InputFence::loopWaits);
}

bool InputFence::fenced(QObject *receiver, const QEvent *e) const
{
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    if (!widget || !within(widget, m_window))
        return false;
    // A window of its own that does not hold the clock's window up (the Language Setting dialog) keeps its
    // input; a box waiting for an answer and an open menu or list do not.
    const QWidget *top = widget->window();
    if (top != m_window && !top->isModal() && top->windowType() != Qt::Popup)
        return false;
    for (const QWidget *p : m_passing)
        if (within(widget, p))
            return false;
    // Text typed into a field keeps its keys; Return there goes on to press "Time" and stays out.
    const bool isKey = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (isKey && qobject_cast<const QLineEdit *>(widget)) {
        const int key = static_cast<const QKeyEvent *>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    return true;
}

bool InputFence::eventFilter(QObject *watched, QEvent *e)
{
    return isUserInput(e->type()) && fenced(watched, e);
}
