#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The interval test of the announcement check: IntervalMin is not -1, the tick text ends in "00" or "01"
// (so an announcement that missed second 00 still comes at 01), and the current minute is a multiple of it.
bool intervalDue(qint16 intervalMin, const QString &tickText, int currentMinute);

// The whole announcement check of the clock tick: the interval test, then the hour-window test
// (hourWindowAllows in HourWindow.h). True means: perform the Click on cmdNowTime now.
// tickText is the 11-character text just made by FormatTime12, hour24 the Hour24 it set.
bool announcementDue(qint16 intervalMin, const QString &tickText, int currentMinute, qint16 hour24,
                     const QString &scheduleCaption, qint16 schedStart, qint16 schedEnd);

// The minute of the last interval announcement. The check holds at seconds 00 and 01, and a short announcement
// made at 00 would be made again at 01; with this record each minute is announced once, at 01 only when the
// tick of 00 did not run. The record is forgotten at the first tick that shows another minute, so a minute that
// comes again (the clock set back by hand, or the same minute a day later) is announced again.
// The window also keeps the minute of the alarm's last Stop in one.
struct AnnouncedMinute
{
    QDate date;
    int minuteOfDay = -1; // -1: none

    // The minute of `time` on `date`.
    static AnnouncedMinute of(const QDate &date, const QTime &time);
    // Whether this records the minute of `time` on `date`.
    bool holds(const QDate &onDate, const QTime &time) const;
};

// Every tick, before the check: forgets a record of another minute than the one the tick shows.
void forgetOtherMinute(AnnouncedMinute &record, const QTime &tickTime);
// For a tick whose check holds: true when its minute (of `today`) is still to be announced; it is then recorded.
bool takeMinute(AnnouncedMinute &record, const QDate &today, const QTime &tickTime);
