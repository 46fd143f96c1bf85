#include "Alarm.h"

#include "AsciiDigits.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// A run of 1 or 2 ASCII digits standing for a number from 0 to max; -1 otherwise.
int smallNumber(QStringView s, int max)
{
    if (s.isEmpty() || s.size() > 2)
        return -1;
    int value = 0;
    for (QChar c : s) {
        if (!isAsciiDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max ? value : -1;
}

// The whole number written by the first two characters of the alarm text; -1 when they write none.
int alarmHour(const QString &alarmBoxText)
{
    QStringView head = QStringView(alarmBoxText).left(2);
    while (!head.isEmpty() && head.front() == u' ')
        head = head.mid(1);
    return smallNumber(head, 99);
}

} // namespace

bool alarmDue(bool alarmOnChecked, qint16 hour24, const QString &tickText, const QString &alarmBoxText)
{
    if (!alarmOnChecked)
        return false;
    const int hour = alarmHour(alarmBoxText);
    if (hour < 0) {
        // A one-digit hour as typed in the panel ("7:30"): O.K. shows it as "alarm 07:30", so it rings then.
        const QString normalised = normaliseAlarmTime(alarmBoxText);
        return normalised != alarmBoxText && alarmHour(normalised) >= 0 &&
               alarmDue(alarmOnChecked, hour24, tickText, normalised);
    }
    if (hour != hour24)
        return false;
    // The minute is compared as text, as it is written in both.
    const QStringView tickMinute = QStringView(tickText).mid(6, 2);
    if (tickMinute.size() != 2 || tickMinute != QStringView(alarmBoxText).mid(3, 2))
        return false;
    return QStringView(tickText).mid(9, 1) == u"0";
}

QString normaliseAlarmTime(const QString &text)
{
    const QList<QStringView> parts = QStringView(text).split(u':');
    if (parts.size() != 2 && parts.size() != 3)
        return text;
    const int hour = smallNumber(parts[0], 23);
    const int minute = smallNumber(parts[1], 59);
    if (hour < 0 || minute < 0)
        return text;
    if (parts.size() == 3 && smallNumber(parts[2], 59) < 0)
        return text;
    return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

QString alarmLabelCaption(bool alarmOn, const QString &alarmTime)
{
    return alarmOn ? u"alarm "_s + alarmTime : u"alarm OFF"_s;
}

AlarmConfirm confirmAlarmPanel(const QString &alarmBoxText, bool chkAlarmOnTicked)
{
    const QString time = normaliseAlarmTime(alarmBoxText);
    return {time, chkAlarmOnTicked, alarmLabelCaption(chkAlarmOnTicked, time)};
}

AlarmCancel cancelAlarmPanel(const QString &alarmTime, bool alarmOnChecked)
{
    return {alarmTime, alarmOnChecked};
}

AlarmSwitch toggledAlarmSwitch(bool alarmOnChecked, const QString &alarmBoxText)
{
    if (alarmOnChecked)
        return {false, false, alarmLabelCaption(false, {}), std::nullopt};
    const QString time = normaliseAlarmTime(alarmBoxText);
    return {true, true, alarmLabelCaption(true, time), time};
}

void startRinging(qint16 &alarmCount)
{
    alarmCount = 0;
}

bool countRingingStep(qint16 &alarmCount)
{
    // Saturating, so that a count that somehow ran on can never wrap round to a negative number.
    if (alarmCount < RingingLastCount + 1)
        ++alarmCount;
    return alarmCount > RingingLastCount;
}

void endRinging(qint16 &alarmCount)
{
    alarmCount = 0;
}
