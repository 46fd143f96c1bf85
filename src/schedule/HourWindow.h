#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Captions of lblTimeSchedule. Any caption other than AllDayCaption counts as a window in force.
inline constexpr QStringView StartEndCaption = u"  Start  End";
inline constexpr QStringView AllDayCaption = u" All Day";

// The Click on lblTimeSchedule: "  Start  End" becomes " All Day" with the hour boxes hidden; any other caption
// becomes "  Start  End" with them shown. The boxes' texts and SchedStart/SchedEnd are left alone.
struct ScheduleToggle
{
    QString caption;
    bool hourBoxesShown;
};
ScheduleToggle toggledSchedule(const QString &caption);

// The lines of both hour boxes' lists: "0" to "23".
QStringList hourBoxList();

// The number at the start of a text, read the way the old Basic Val did: leading blanks (spaces, tabs) skipped,
// an optional sign, digits with "." as the decimal point whatever the locale, an optional exponent ("1e3").
// A text that does not begin with a number reads 0. A magnitude beyond double gives +/-infinity, never UB.
double leadingNumber(const QString &text);

// The correction of an hour box, on the unrounded number: below 0 gives "0", above 23 gives "23";
// std::nullopt when the text may stay as it is (letters included, which read as 0).
std::optional<QString> hourBoxCorrection(const QString &text);

// The hour a box's text stands for: its number rounded half to even, kept within 0..23.
qint16 hourBoxValue(const QString &text);

// One Change or Click of an hour box: the text to set (if any) and the hour for SchedStart (box 0) or
// SchedEnd (box 1), read from the text as it is after the correction.
struct HourBoxChange
{
    std::optional<QString> correctedText;
    qint16 hour;
};
HourBoxChange hourBoxChange(const QString &text);

// The hour-window test of the announcement check: h = Hour24, S = SchedStart, E = SchedEnd, mm = positions 7-8
// of the tick text. The first matching row decides: caption " All Day"; S <= h < E; E < S and (h >= S or h < E);
// h == E and mm == "00"; otherwise no.
bool hourWindowAllows(qint16 hour24, const QString &tickText, const QString &scheduleCaption, qint16 schedStart,
                      qint16 schedEnd);
