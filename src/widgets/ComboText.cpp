#include "ComboText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void makeEditableCombo(QComboBox *combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "1" into "1hour" and raise the change with a text nobody typed.
    combo->setCompleter(nullptr);
}

void setComboAccessibleName(QComboBox *combo, const QString &name)
{
    // An editable combo reports its text as its name; the name is set on its text field too.
    combo->setAccessibleName(name);
    if (combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
}

void appendKeepingText(QComboBox *combo, const QStringList &lines)
{
    const QString text = combo->currentText();
    {
        const QSignalBlocker quiet(combo);
        combo->addItems(lines);
        if (combo->isEditable())
            combo->setEditText(text);
    }
}

void appendKeepingText(QComboBox *combo, const QString &line)
{
    appendKeepingText(combo, QStringList{line});
}
