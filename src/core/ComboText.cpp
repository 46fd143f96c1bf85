/*
 * Sets up combo boxes that accept typed text and appends list lines while keeping that text, with
 * the combo's signals blocked.
 */
#include "ComboText.h"

#include <QComboBox>
#include <QSignalBlocker>

void makeEditableCombo(QComboBox *combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
}

void appendKeepingText(QComboBox *combo, const QStringList &lines)
{
    // Read before addItems, because filling an empty combo can select its first line.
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
