#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The weekday tag for a weekday numbered 1 = Sunday to 7 = Saturday; "(Lucky Day)" for anything else.
QString weekdayTag(int weekday);

// "October 22(Wed)": the month's full name in the given locale, the day in two digits, the weekday tag.
QString dateCaption(const QDate &date, const QLocale &locale = QLocale());

// True on the birthday of the clock's first user, 23 January.
bool isBirthday(const QDate &date);
