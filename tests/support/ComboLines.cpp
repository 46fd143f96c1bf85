/*
 * Collects a combo box's item texts by index; no items give an empty list.
 */
#include "ComboLines.h"

#include <QComboBox>

QStringList comboLines(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
