#pragma once

#include <QString>

// The interval test of the announcement check: IntervalMin is not -1, the tick text ends in "00" or "01"
// (so an announcement that missed second 00 still comes at 01), and the current minute is a multiple of it.
bool intervalDue(qint16 intervalMin, const QString &tickText, int currentMinute);

// The whole announcement check of the clock tick: the interval test, then the hour-window test
// (hourWindowAllows in HourWindow.h). True means: perform the Click on cmdNowTime now.
// tickText is the 11-character text just made by FormatTime12, hour24 the Hour24 it set.
bool announcementDue(qint16 intervalMin, const QString &tickText, int currentMinute, qint16 hour24,
                     const QString &scheduleCaption, qint16 schedStart, qint16 schedEnd);
