#pragma once

#include <QStringList>

class QComboBox;

// The list lines of a combo, top to bottom (its text field aside).
QStringList comboLines(const QComboBox *box);
