/*
 * Answers, for one clock tick, whether an announcement is due by joining the interval test with
 * the hour-window test; both work from their arguments alone and keep no state.
 */
#include "AnnouncementCheck.h"

#include "HourWindow.h"

bool intervalDue(qint16 intervalMin, const QString &tickText, int currentMinute)
{
    // 0 never comes from the interval table; it is refused rather than divided by.
    if (intervalMin == -1 || intervalMin == 0)
        return false;
    const QStringView second = QStringView(tickText).right(2);
    if (second != u"00" && second != u"01")
        return false;
    // An interval of 15 passes minutes 0, 15, 30 and 45; 60 passes only minute 0.
    return currentMinute % intervalMin == 0;
}

bool announcementDue(qint16 intervalMin, const QString &tickText, int currentMinute, qint16 hour24,
                     const QString &scheduleCaption, qint16 schedStart, qint16 schedEnd)
{
    return intervalDue(intervalMin, tickText, currentMinute) &&
           hourWindowAllows(hour24, tickText, scheduleCaption, schedStart, schedEnd);
}
