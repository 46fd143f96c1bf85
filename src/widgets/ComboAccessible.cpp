/*
 * Gives combo boxes an accessible interface that reports name and value separately and can open or
 * close the list. installComboAccessibility registers comboFactory, and Qt then calls the factory
 * when it needs an interface for an object. The interface keeps no state of its own: answers are
 * read from the live box, so they follow a switch between editable and plain.
 */
#include "ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Qt's own interface for the box, with the name kept apart from the value: the list as the first child and, in
// an editable box, the text field as the second, which holds the accessible focus.
class ComboAccessible final : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A box with the accessible name "Hour" and the text "7" gives "7" as its value and "Hour"
        // as its name, the latter through the base class.
        if (t == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Name && box()->accessibleName().isEmpty())
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // This count, child and indexOfChild must agree on the same order: list 0, text field 1.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable() && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // Compares the underlying objects, since the interface passed in need not be the pointer
        // that child returned.
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface *focusChild() const override
    {
        // The box is its text field's focus proxy; the field is what the reader is in.
        return box()->isEditable() ? child(1) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The list's visibility stands for the open popup; doAction uses the same test.
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &action) override
    {
        // Both actions toggle the popup, so a press on an open box closes it.
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *comboFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new ComboAccessible(static_cast<QComboBox *>(object));
    // Null leaves the object to other factories or to Qt's own interface.
    return nullptr;
}

} // namespace

void installComboAccessibility()
{
    // ClickLabel::installAccessibility calls this too, so a repeated call is expected.
    static bool done = false;
    if (!done) {
        QAccessible::installFactory(comboFactory);
        done = true;
    }
}
