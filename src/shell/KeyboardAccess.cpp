#include "KeyboardAccess.h"

#include "ClickLabel.h"
#include "Fitting.h"
#include "frmNirp.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The overlay `w` belongs to (itself or an ancestor), as an index into the overlays, or -1.
int overlayLevel(const QList<QWidget *> &overlays, const QWidget *w)
{
    for (int i = int(overlays.size()) - 1; i >= 0; --i)
        if (overlays[i] == w || overlays[i]->isAncestorOf(w))
            return i;
    return -1;
}

bool takesFocus(const QWidget *w, const QWidget *window)
{
    return w && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

KeyboardAccess::KeyboardAccess(frmNirp &w) : QObject(&w), m_w(w)
{
    // The stacking order, back to front.
    m_overlays = {w.fraAlarmSet, w.cmdStopTest, w.cmdAlarmStop};
    for (QWidget *o : std::as_const(m_overlays))
        o->installEventFilter(this);
    for (QWidget *child : w.fraAlarmSet->findChildren<QWidget *>())
        child->installEventFilter(this);
    w.installEventFilter(this);

    w.lblAlarmTime->setPressable(true);
    w.lblTimeSchedule->setPressable(true);

    // Tab goes in reading order, top to bottom and left to right: the face, the alarm label and the language box,
    // then "Time", the interval box, the hour-window label and its two hour boxes.
    const QList<QWidget *> order{w.Picture1,   w.lblAlarmTime,    w.cmbLanguage, w.cmdNowTime,
                                 w.cmbTimeInt, w.lblTimeSchedule, w.Combo1[0],   w.Combo1[1]};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool KeyboardAccess::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == &m_w) {
        if (e->type() == QEvent::Show)
            keepInsideScreen(&m_w);
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    switch (e->type()) {
    case QEvent::ShowToParent:
        if (m_overlays.contains(widget))
            overlayShown(widget);
        else if (widget == m_pendingFocus) {
            m_pendingFocus = nullptr;
            widget->setFocus(Qt::OtherFocusReason);
        }
        break;
    case QEvent::HideToParent:
        if (m_overlays.contains(widget))
            overlayHidden(widget);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_overlays.contains(widget) && !widget->isHidden())
            updateCoveredControls();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (widget == m_w.cmdAlarmStop || widget == m_w.cmdStopTest) {
            if (isReturn(key) || key == Qt::Key_Escape) {
                static_cast<QPushButton *>(widget)->click();
                return true;
            }
            break;
        }
        if (widget == m_w.fraAlarmSet || m_w.fraAlarmSet->isAncestorOf(widget))
            return panelKey(widget, key);
        break;
    }
    default:
        break;
    }
    return false;
}

bool KeyboardAccess::panelKey(QWidget *watched, int key)
{
    if (isReturn(key)) {
        // A focused button of the panel is pressed; anywhere else Return confirms.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->click();
        else
            m_w.cmdAlrmOK->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_w.cmdAlarmCancel->click();
        return true;
    }
    return false;
}

QWidget *KeyboardAccess::entryOf(QWidget *overlay) const
{
    return overlay == m_w.fraAlarmSet ? static_cast<QWidget *>(m_w.txtAlarmTime) : overlay;
}

QWidget *KeyboardAccess::frontOverlay() const
{
    for (int i = int(m_overlays.size()) - 1; i >= 0; --i)
        if (!m_overlays[i]->isHidden())
            return m_overlays[i];
    return nullptr;
}

void KeyboardAccess::overlayShown(QWidget *overlay)
{
    updateCoveredControls();
    m_pendingFocus = nullptr;
    QWidget *front = frontOverlay();
    if (front != overlay) {
        // Opened behind the front one, which keeps the focus and hands it here when it hides.
        m_focusBefore[front] = entryOf(overlay);
        return;
    }
    QWidget *had = m_w.focusWidget();
    if (had && overlayLevel(m_overlays, had) < m_overlays.indexOf(overlay))
        m_focusBefore[overlay] = had;
    entryOf(overlay)->setFocus(Qt::OtherFocusReason);
    // Typing replaces the time; the arrow keys keep it for editing.
    if (overlay == m_w.fraAlarmSet)
        m_w.txtAlarmTime->selectAll();
}

void KeyboardAccess::overlayHidden(QWidget *overlay)
{
    updateCoveredControls();
    const QPointer<QWidget> back = m_focusBefore.take(overlay);
    QWidget *front = frontOverlay();
    if (front && m_overlays.indexOf(front) > m_overlays.indexOf(overlay)) {
        // Closed behind the front one: the way back from there skips it.
        if (QWidget *via = m_focusBefore.value(front); via && (via == overlay || overlay->isAncestorOf(via)))
            m_focusBefore[front] = back;
        return;
    }
    QWidget *target = back ? back.data() : m_w.cmdNowTime;
    if (front && !(target == front || front->isAncestorOf(target)))
        target = entryOf(front);
    if (takesFocus(target, &m_w))
        target->setFocus(Qt::OtherFocusReason);
    else if (target->isHidden()) {
        // "Time" is hidden while a test ends; it takes the focus when it shows again.
        m_pendingFocus = target;
        target->installEventFilter(this);
    }
}

void KeyboardAccess::updateCoveredControls()
{
    QWidget *client = m_w.centralWidget();
    for (QWidget *w : client->findChildren<QWidget *>()) {
        if (w->window() != &m_w)
            continue;
        const int level = overlayLevel(m_overlays, w);
        const QRect area(w->mapTo(client, QPoint(0, 0)), w->size());
        bool covered = false;
        for (int i = level + 1; i < m_overlays.size() && !covered; ++i) {
            QWidget *o = m_overlays[i];
            covered = !o->isHidden() && o->geometry().contains(area) && w != o && !o->isAncestorOf(w);
        }
        if (covered && !m_ownPolicy.contains(w) && w->focusPolicy() != Qt::NoFocus) {
            m_ownPolicy.insert(w, w->focusPolicy());
            w->setFocusPolicy(Qt::NoFocus);
        } else if (!covered && m_ownPolicy.contains(w)) {
            w->setFocusPolicy(m_ownPolicy.take(w));
        }
    }
}
