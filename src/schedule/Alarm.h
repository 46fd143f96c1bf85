#pragma once

#include <QString>
#include <optional>

// The alarm check of the clock tick. A = alarmBoxText (txtAlarmTime's text, not AlarmTime). Due when the switch
// is on, Hour24 equals the whole number written by A's first two characters (blanks before the digits allowed;
// "Te" is simply not due), tick positions 7-8 equal A's positions 4-5, and tick position 10 is "0" (seconds 00
// to 09 of the alarm minute). A one-digit hour ("7:30", "7:5") is checked as its normalised form, the time the
// alarm label shows. Never fails on any text.
bool alarmDue(bool alarmOnChecked, qint16 hour24, const QString &tickText, const QString &alarmBoxText);

// A 24-hour time (hour 0-23 of 1-2 digits, ":", minute 0-59 of 1-2 digits, optionally ":" and seconds 0-59 of
// 1-2 digits) becomes "hh:mm"; "7:30" gives "07:30", "19:05:40" gives "19:05". Any other text, "Text1",
// "7:30 PM", "730" or "25:00", comes back unchanged. Applying it twice changes nothing more.
QString normaliseAlarmTime(const QString &text);

// Caption of lblAlarmTime: "alarm " followed by the alarm time when on, else "alarm OFF".
QString alarmLabelCaption(bool alarmOn, const QString &alarmTime);

// Click on cmdAlrmOK. The text box keeps its text as typed.
struct AlarmConfirm
{
    QString alarmTime;   // AlarmTime
    bool alarmOnChecked; // mark of mnuAlarmOn
    QString labelCaption;
};
AlarmConfirm confirmAlarmPanel(const QString &alarmBoxText, bool chkAlarmOnTicked);

// Click on cmdAlarmCancel: the panel goes back to the confirmed state.
struct AlarmCancel
{
    QString alarmBoxText;  // txtAlarmTime gets AlarmTime
    bool chkAlarmOnTicked; // from the mark of mnuAlarmOn
};
AlarmCancel cancelAlarmPanel(const QString &alarmTime, bool alarmOnChecked);

// Click on mnuAlarmOn. Turning on takes the time from the text box; turning off leaves AlarmTime alone
// (alarmTime is then std::nullopt).
struct AlarmSwitch
{
    bool alarmOnChecked;
    bool chkAlarmOnTicked;
    QString labelCaption;
    std::optional<QString> alarmTime;
};
AlarmSwitch toggledAlarmSwitch(bool alarmOnChecked, const QString &alarmBoxText);

// The ringing counts its announcements in AlarmCount; whether it rings is tmrAlarmInt's Enabled flag.
inline constexpr qint16 RingingLastCount = 20; // ends once the count passes this: 21 announcements

// Click on cmdAlarmTest (also on a restart while ringing): the count starts again.
void startRinging(qint16 &alarmCount);
// After the announcement of one Timer event of tmrAlarmInt: counts it; true when the ringing ends now
// (perform the Click on cmdAlarmStop).
bool countRingingStep(qint16 &alarmCount);
// Click on cmdAlarmStop.
void endRinging(qint16 &alarmCount);
