#include "ClickLabel.h"

#include "AnalogFace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QMouseEvent>

namespace {

// Keeps the label's own text as its accessible name (as Qt does for plain labels) and adds a press action.
class PressableAccessible : public QAccessibleWidget
{
public:
    PressableAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
            // The analog face tells the time its hands show.
            if (auto *face = qobject_cast<AnalogFace *>(widget()))
                return face->spokenTime();
        }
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
    if (className == QLatin1String("AnalogFace"))
        return new PressableAccessible(static_cast<QWidget *>(object), QAccessible::Clock);
    return nullptr;
}

} // namespace

void ClickLabel::installAccessibility()
{
    static bool done = false;
    if (!done) {
        QAccessible::installFactory(factory);
        done = true;
    }
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(e);
}
