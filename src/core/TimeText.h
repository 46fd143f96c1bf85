#pragma once

#include <QString>
#include <QTime>

struct NirpState;

// Turns a 24-hour clock text ("7:05:30", "07:05:30", "23:59:00") into the fixed 11-character 12-hour text
// ("AM 07:05:30"). Sets Hour24 and Hour12 as a side effect. A text that is not a time of day gives "????????"
// and leaves the hour members alone.
QString FormatTime12(NirpState &state, const QString &clockText);

// The clock text for a time of day, as the tick and the "Time" button pass it to FormatTime12.
QString clockText(const QTime &time);

// Reads the hour of a clock text: digits before the first colon, and the text must end in ":mm:ss".
// Returns -1 when the text is not a time of day.
int clockTextHour(const QString &clockText);

// Pieces cut from a TimeText by position (1-based positions 4-5, 7, 8).
inline QString hourTextOf(const QString &timeText)
{
    return timeText.mid(3, 2);
}
inline QString minTensOf(const QString &timeText)
{
    return timeText.mid(6, 1);
}
inline QString minOnesOf(const QString &timeText)
{
    return timeText.mid(7, 1);
}
