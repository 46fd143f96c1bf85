/*
 * Decides from a tick's text and numbers whether an interval announcement is due, and keeps a
 * record of one minute so that the ticks at seconds 00 and 01 do not both announce it.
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
    // An interval of 15 passes at minutes 0, 15, 30 and 45.
    return currentMinute % intervalMin == 0;
}

bool announcementDue(qint16 intervalMin, const QString &tickText, int currentMinute, qint16 hour24,
                     const QString &scheduleCaption, qint16 schedStart, qint16 schedEnd)
{
    return intervalDue(intervalMin, tickText, currentMinute) &&
           hourWindowAllows(hour24, tickText, scheduleCaption, schedStart, schedEnd);
}

namespace {

int minuteOf(const QTime &t)
{
    // 07:30 gives 450; a valid time gives 0 to 1439, so it never equals the empty record's -1.
    return t.hour() * 60 + t.minute();
}

} // namespace

void forgetOtherMinute(AnnouncedMinute &record, const QTime &tickTime)
{
    // The date is not compared here: yesterday's 07:30 survives a tick at 07:30 today, and holds()
    // then rejects it by its date.
    if (record.minuteOfDay != minuteOf(tickTime))
        record = {};
}

AnnouncedMinute AnnouncedMinute::of(const QDate &date, const QTime &time)
{
    return {date, minuteOf(time)};
}

bool AnnouncedMinute::holds(const QDate &onDate, const QTime &time) const
{
    return minuteOfDay == minuteOf(time) && date == onDate;
}

bool takeMinute(AnnouncedMinute &record, const QDate &today, const QTime &tickTime)
{
    if (record.holds(today, tickTime))
        return false;
    record = AnnouncedMinute::of(today, tickTime);
    return true;
}
