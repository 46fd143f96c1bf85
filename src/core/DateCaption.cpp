/*
 * Builds the date caption from locale month name, padded day and fixed English weekday tag, and
 * tests for one yearly date.
 */
#include "DateCaption.h"

using namespace Qt::StringLiterals;

QString weekdayTag(int weekday)
{
    static const char16_t *const tags[] = {u"(Sun)", u"(Mon)", u"(Tue)", u"(Wed)", u"(Thr)", u"(Fri)", u"(Sat)"};
    if (weekday < 1 || weekday > 7)
        return u"(Lucky Day)"_s;
    return QString::fromUtf16(tags[weekday - 1]);
}

QString dateCaption(const QDate &date, const QLocale &locale)
{
    // Qt numbers Monday 1 to Sunday 7; the tag table starts on Sunday.
    const int weekday = date.dayOfWeek() % 7 + 1;
    return locale.monthName(date.month(), QLocale::LongFormat) + u' ' + u"%1"_s.arg(date.day(), 2, 10, QChar(u'0')) +
           weekdayTag(weekday);
}

bool isBirthday(const QDate &date)
{
    // Leaves out the year, so it matches every year; an invalid date formats as empty and gives
    // false.
    return date.toString(u"MM/dd"_s) == u"01/23"_s;
}
