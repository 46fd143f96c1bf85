#pragma once

#include <QString>
#include <QStringList>
#include <array>

// One choice of the announcement interval: its menu item, the name shown in the menu and the combo, its minutes.
struct IntervalItem
{
    const char16_t *menuName; // object name of the menu item, "mnu5Min"
    const char16_t *name;     // menu caption and combo text, "5min"
    qint16 minutes;           // IntervalMin; -1 for "Nothing"
};

inline constexpr int IntervalCount = 8;
inline constexpr int IntervalNothing = 0; // index of mnuNothing

// The eight intervals in menu order: mnuNothing, mnu0Min, mnu1Min, mnu2Min, mnu5Min, mnu10Min, mnu15Min, mnu30Min.
const std::array<IntervalItem, IntervalCount> &intervalItems();
inline const IntervalItem &intervalItem(int index)
{
    return intervalItems()[size_t(index)];
}

// The eight names in table order: the lines of cmbTimeInt's list.
QStringList intervalNames();

// Index of the item whose menu object name is given; -1 when there is none.
int intervalIndexForMenuName(const QString &menuName);

// Which item a text of cmbTimeInt performs: an exact, case-sensitive name; anything else is mnuNothing.
// The settings reader's "*TimeIn" value follows the same rule.
int intervalIndexForComboText(const QString &text);

// Caption of lblTimeInterval for an interval name: "Time Interval  5min".
QString intervalLabelText(const QString &name);

// Everything one interval operation (the Click on one of the eight items) writes back.
struct IntervalOperation
{
    int checkedIndex;   // the only item that carries the check mark
    qint16 intervalMin; // IntervalMin
    QString labelText;  // lblTimeInterval caption
    QString comboText;  // cmbTimeInt text; setting it raises the combo's change once more, which is harmless
};
IntervalOperation intervalOperation(int index);
