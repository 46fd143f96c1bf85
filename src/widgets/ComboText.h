#pragma once

#include <QStringList>

class QComboBox;

// Editable drop-down combos: typing never adds list lines.
void makeEditableCombo(QComboBox *combo);
void setComboAccessibleName(QComboBox *combo, const QString &name);

// Appends list lines without touching the text field or the current line, and without raising a change. A plain
// addItem on an editable combo with an empty list selects the first line and so overwrites the text, which the
// clock's combos must never do.
void appendKeepingText(QComboBox *combo, const QStringList &lines);
void appendKeepingText(QComboBox *combo, const QString &line);
