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
    const QSignalBlocker quiet(combo);
    const QString text = combo->currentText();
    // The current line stays too: left on the first line, the box would not take a later pick of that line
    // as a change, and the text would stay as it was.
    const int current = combo->currentIndex();
    combo->addItems(lines);
    combo->setCurrentIndex(current);
    if (combo->isEditable())
        combo->setEditText(text);
}

void appendKeepingText(QComboBox *combo, const QString &line)
{
    appendKeepingText(combo, QStringList{line});
}
