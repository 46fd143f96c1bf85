/*
 * Holds the fixed table of announcement intervals and turns a menu name or combo text into an
 * index, and an index into the values one choice writes back. The index is the link between these
 * steps, so table order matters to every lookup.
 */
#include "IntervalTable.h"

using namespace Qt::StringLiterals;

const std::array<IntervalItem, IntervalCount> &intervalItems()
{
    // Static storage keeps the returned reference valid for the whole run. "Nothing" must stay
    // first, because IntervalNothing is 0.
    static constexpr std::array<IntervalItem, IntervalCount> items{{
        {u"mnuNothing", u"Nothing", -1},
        {u"mnu0Min", u"1hour", 60},
        {u"mnu1Min", u"1min", 1},
        {u"mnu2Min", u"2min", 2},
        {u"mnu5Min", u"5min", 5},
        {u"mnu10Min", u"10min", 10},
        {u"mnu15Min", u"15min", 15},
        {u"mnu30Min", u"30min", 30},
    }};
    return items;
}

QStringList intervalNames()
{
    QStringList names;
    for (const IntervalItem &item : intervalItems())
        names.append(QString::fromUtf16(item.name));
    return names;
}

int intervalIndexForMenuName(const QString &menuName)
{
    for (int i = 0; i < IntervalCount; ++i)
        if (menuName == QStringView(intervalItem(i).menuName))
            return i;
    return -1;
}

int intervalIndexForComboText(const QString &text)
{
    // "Nothing" is no special case: it falls through to mnuNothing like any unknown text.
    for (int i = 0; i < IntervalCount; ++i)
        if (i != IntervalNothing && text == QStringView(intervalItem(i).name))
            return i;
    return IntervalNothing;
}

QString intervalLabelText(const QString &name)
{
    return u"Time Interval  "_s + name;
}

IntervalOperation intervalOperation(int index)
{
    // This also takes in the -1 that intervalIndexForMenuName returns for an unknown name, before
    // it can index the table.
    if (index < 0 || index >= IntervalCount)
        index = IntervalNothing;
    const IntervalItem &item = intervalItem(index);
    const QString name = QStringView(item.name).toString();
    return {index, item.minutes, intervalLabelText(name), name};
}
