#include "TimeText.h"

#include "AsciiDigits.h"
#include "NirpState.h"

using namespace Qt::StringLiterals;

int clockTextHour(const QString &text)
{
    // h:mm:ss or hh:mm:ss; the tail is what the formatted text keeps, so it must really be ":mm:ss".
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return -1;
    if (parts[0].size() < 1 || parts[0].size() > 2 || !isAsciiDigits(parts[0]))
        return -1;
    if (parts[1].size() != 2 || !isAsciiDigits(parts[1]) || parts[2].size() != 2 || !isAsciiDigits(parts[2]))
        return -1;
    if (parts[1].toInt() > 59 || parts[2].toInt() > 59)
        return -1;
    const int hour = parts[0].toInt();
    return hour <= 23 ? hour : -1;
}

QString FormatTime12(NirpState &state, const QString &text)
{
    const int hour = clockTextHour(text);
    if (hour < 0)
        return u"????????"_s;
    state.Hour24 = qint16(hour);
    state.Hour12 = qint16(hour % 12);

    QString prefix;
    qsizetype keep = 0;
    if (hour == 0) {
        prefix = u"AM 12"_s;
        keep = 6;
    } else if (hour <= 9) {
        prefix = u"AM 0"_s;
        keep = 7;
    } else if (hour <= 11) {
        prefix = u"AM "_s;
        keep = 8;
    } else if (hour == 12) {
        prefix = u"PM "_s;
        keep = 8;
    } else if (hour <= 21) {
        prefix = u"PM 0"_s + QString::number(hour - 12);
        keep = 6;
    } else {
        prefix = u"PM "_s + QString::number(hour - 12);
        keep = 6;
    }
    // A two-digit hour below 10 ("07:05:30") keeps only its last digit, so both input forms agree.
    return prefix + text.right(keep);
}

QString clockText(const QTime &time)
{
    return time.toString(u"H:mm:ss"_s);
}
