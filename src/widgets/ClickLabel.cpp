#include "ClickLabel.h"

#include "AnalogFace.h"
#include "ComboAccessible.h"
#include "Fitting.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace {

// Keeps the label's own text as its accessible name (as Qt does for plain labels) and adds a press action.
class PressableAccessible : public QAccessibleWidget
{
public:
    PressableAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QAccessible::Role role() const override
    {
        if (auto *label = qobject_cast<ClickLabel *>(widget()); label && label->isPressable())
            return QAccessible::Button;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        auto *face = qobject_cast<AnalogFace *>(widget());
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
            // The analog face tells the time its hands show.
            if (face)
                return face->spokenTime().isEmpty() ? QStringLiteral("Analog clock") : face->spokenTime();
        }
        if (t == QAccessible::Value && face)
            return face->spokenTime();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action != QAccessibleActionInterface::pressAction())
            return;
        // Queued, so that the accessibility call returns before a long announcement starts.
        if (auto *label = qobject_cast<ClickLabel *>(widget()))
            QMetaObject::invokeMethod(label, &ClickLabel::click, Qt::QueuedConnection);
        else if (auto *face = qobject_cast<AnalogFace *>(widget()))
            QMetaObject::invokeMethod(face, &AnalogFace::clicked, Qt::QueuedConnection);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ClickLabel"))
        return new PressableAccessible(static_cast<QWidget *>(object), QAccessible::StaticText);
    // A button, as a screen reader names it: AT-SPI has no clock role, and Qt exports its own as "unknown".
    // Pressing the face switches to the digital display, as a click does.
    if (className == QLatin1String("AnalogFace"))
        return new PressableAccessible(static_cast<QWidget *>(object), QAccessible::Button);
    return nullptr;
}

bool pressesButton(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

void ClickLabel::installAccessibility()
{
    static bool done = false;
    if (!done) {
        QAccessible::installFactory(factory);
        done = true;
    }
    installComboAccessibility();
}

void ClickLabel::setPressable(bool on)
{
    m_pressable = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void ClickLabel::setFittedFont(const QFont &design)
{
    m_design = design;
    update();
}

int ClickLabel::textRoom() const
{
    // A pixel kept free on each side, so that the text never touches the border.
    return contentsRect().width() - 2;
}

QFont ClickLabel::shownFont() const
{
    return m_design ? fittingFont(*m_design, text(), textRoom()) : font();
}

QString ClickLabel::shownText() const
{
    if (!m_design)
        return text();
    bool fits = false;
    const QFont f = fittingFont(*m_design, text(), textRoom(), &fits);
    return fits ? text() : QFontMetrics(f).elidedText(text(), Qt::ElideMiddle, textRoom());
}

bool ClickLabel::event(QEvent *e)
{
    // A shortened text shows whole in its tooltip.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
        return true;
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        update();
    return QLabel::event(e);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(e);
}

void ClickLabel::keyPressEvent(QKeyEvent *e)
{
    if (m_pressable && pressesButton(e)) {
        if (!e->isAutoRepeat())
            click();
        return;
    }
    QLabel::keyPressEvent(e);
}

void ClickLabel::paintEvent(QPaintEvent *e)
{
    if (m_design) {
        QPainter p(this);
        drawFrame(&p);
        p.setFont(shownFont());
        style()->drawItemText(&p, contentsRect().adjusted(1, 0, -1, 0), int(alignment()), palette(), isEnabled(),
                              shownText(), foregroundRole());
    } else {
        QLabel::paintEvent(e);
    }
    if (hasFocus()) {
        QPainter p(this);
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = contentsRect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}
