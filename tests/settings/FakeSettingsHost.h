/*
 * Keeps the state of a window in plain members, so that reading and writing settings can be tested
 * without any widget. The reader changes the state through the overridden operations, and the
 * writer gets it back through the const getters. Some operations depend on what came before: a
 * schedule click acts on the caption set earlier, a language click copies the slot's current
 * caption, and switching the alarm on takes the time from its text box. Slot and hour box indexes
 * go through at(), which throws when they are out of range.
 */
#pragma once

#include "SettingsHost.h"
#include "SlotTable.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>

// A stand-in for the main window as it stands when the settings file is read at start-up: slot items hidden and
// disabled, captions equal to the keys, mark on Programer, hour boxes "6" and "18", alarm off with "Text1" in
// its text box. Each operation changes this state the way the real control would (the toggle toggles, the hour
// box limits its text) and, while `recording` is set, is logged in `ops` so that tests can check the order.
class FakeSettingsHost final : public SettingsHost
{
public:
    // State of one language slot. The caption and the dialog folder are separate: enabling the
    // slot sets both, but a later setSlotDialogFolder changes only the folder.
    struct Slot
    {
        bool enabled = false;
        QString caption;
        bool dialogChecked = false;
        QString dialogFolder;
        QString type;
    };

    // The fuzz entry clears this, since it compares only the written bytes and has no use for the
    // log.
    bool recording = true;
    QStringList ops;

    bool digital = true;
    QString checkedInterval; // empty: no interval item carries the mark
    int IntervalMin = -1;
    QString intervalLabel = QStringLiteral("Time Interval  1min");
    QString intervalCombo = QStringLiteral("Combo1");
    QString scheduleCaption = QStringLiteral("  Start  End");
    bool hourBoxesShown = true;
    // Index 0 is the start and 1 the end. The numbers below stay 0 until setHourBoxText runs, even
    // though these texts already read 6 and 18.
    std::array<QString, 2> hourText{QStringLiteral("6"), QStringLiteral("18")};
    int SchedStart = 0;
    int SchedEnd = 0;
    std::array<Slot, SlotCount> langSlots;
    QString randomCaption = QStringLiteral("Random");
    QStringList languageList;
    int checkedLanguage = 0; // -1 for Random
    QString LangFolder;
    QString languageComboText;
    bool alarmOn = false;
    bool chkAlarmOn = false;
    QString AlarmTime;
    QString alarmLabel = QStringLiteral("alarm OFF");
    QString txtAlarmTime = QStringLiteral("Text1");

    FakeSettingsHost()
    {
        // Each entry names its own slot through c.index, so the order of the table does not
        // matter.
        for (const SlotConst &c : slotTable()) {
            Slot &s = langSlots[size_t(c.index)];
            s.caption = QString::fromUtf16(c.key);
            s.dialogFolder = QString::fromUtf16(c.folder);
            s.type = QString::fromUtf16(c.type);
        }
    }

    // The number at the start of a text: leading blanks skipped, "." as the decimal point, 0 when none.
    static double leadingNumber(const QString &text)
    {
        // The number is either digits with an optional fraction or a point followed by digits. The
        // match is tied to the start but not to the end, so "7abc" gives 7 and "abc" gives no
        // match.
        static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))"));
        const QRegularExpressionMatch m = number.match(text);
        return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    }

    // "h:mm" or "hh:mm[:ss]" of a 24-hour day to "hh:mm"; any other text is kept as it is.
    static QString normaliseAlarm(const QString &text)
    {
        // Seconds are accepted only for their form and then dropped, so "7:5:30" gives "07:05".
        static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})(?::[0-9]{1,2})?$"));
        const QRegularExpressionMatch m = time.match(text);
        if (!m.hasMatch())
            return text;
        const int h = m.captured(1).toInt();
        const int mm = m.captured(2).toInt();
        // The pattern limits only the count of digits, so "24:00" and "7:75" get this far and are
        // returned unchanged.
        if (h > 23 || mm > 59)
            return text;
        // Both parts are padded to two digits: "7:5" becomes "07:05". A result put through again
        // stays the same, so a saved time does not change when it is read back.
        return QStringLiteral("%1:%2").arg(h, 2, 10, QChar(u'0')).arg(mm, 2, 10, QChar(u'0'));
    }

    void mnuDigital_Click() override
    {
        log(QStringLiteral("mnuDigital_Click"));
        digital = true;
    }
    void mnuAnalog_Click() override
    {
        log(QStringLiteral("mnuAnalog_Click"));
        digital = false;
    }
    void clickIntervalItem(const QString &name) override
    {
        log(QStringLiteral("clickIntervalItem(%1)").arg(name));
        static const QStringList names{QStringLiteral("Nothing"), QStringLiteral("1hour"), QStringLiteral("1min"),
                                       QStringLiteral("2min"),    QStringLiteral("5min"),  QStringLiteral("10min"),
                                       QStringLiteral("15min"),   QStringLiteral("30min")};
        // Runs parallel to the names above, so a new interval needs an entry at the same position
        // in both lists.
        static const int minutes[] = {-1, 60, 1, 2, 5, 10, 15, 30};
        const qsizetype i = names.indexOf(name);
        checkedInterval = name;
        // An unknown name gives -1 like Nothing, but it is still stored as the mark, the label and
        // the combo text.
        IntervalMin = i < 0 ? -1 : minutes[i];
        intervalLabel = QStringLiteral("Time Interval  ") + name;
        intervalCombo = name;
    }
    void setTimeScheduleCaption(const QString &caption) override
    {
        log(QStringLiteral("setTimeScheduleCaption(%1)").arg(caption));
        // Only the caption changes; hourBoxesShown follows at the next click.
        scheduleCaption = caption;
    }
    void lblTimeSchedule_Click() override
    {
        log(QStringLiteral("lblTimeSchedule_Click"));
        // Any caption other than the exact window caption leads to the window. After two clicks
        // the caption is one of the two known ones and hourBoxesShown agrees with it, whatever
        // text was set before.
        if (scheduleCaption == QStringLiteral("  Start  End")) {
            scheduleCaption = QStringLiteral(" All Day");
            hourBoxesShown = false;
        } else {
            scheduleCaption = QStringLiteral("  Start  End");
            hourBoxesShown = true;
        }
    }
    void setHourBoxText(int index, const QString &text) override
    {
        log(QStringLiteral("setHourBoxText(%1,%2)").arg(index).arg(text));
        QString &box = hourText.at(size_t(index));
        box = text;
        // The limit is applied to the unrounded number and may replace the text, which is then
        // read again for the stored hour. "23.4" becomes "23" and gives 23; "7.5" stays and gives
        // 8, as nearbyint by default rounds halves to even. Limiting first also keeps the
        // conversion to int within 0 to 23, even for a text too large for a double.
        const double n = leadingNumber(box);
        if (n < 0)
            box = QStringLiteral("0");
        else if (n > 23)
            box = QStringLiteral("23");
        (index == 0 ? SchedStart : SchedEnd) = int(std::nearbyint(leadingNumber(box)));
    }
    void EnableLangSlot(int slot, const QString &folder) override
    {
        log(QStringLiteral("EnableLangSlot(%1,%2)").arg(slot).arg(folder));
        Slot &s = langSlots.at(size_t(slot));
        s.enabled = true;
        s.caption = folder;
        s.dialogChecked = true;
        s.dialogFolder = folder;
        // Appends without looking for an existing entry, so enabling a slot twice lists it twice.
        languageList.append(folder);
    }
    void setSlotTypeText(int slot, const QString &type) override
    {
        log(QStringLiteral("setSlotTypeText(%1,%2)").arg(slot).arg(type));
        langSlots.at(size_t(slot)).type = type;
    }
    void setSlotDialogFolder(int slot, const QString &folder) override
    {
        log(QStringLiteral("setSlotDialogFolder(%1,%2)").arg(slot).arg(folder));
        langSlots.at(size_t(slot)).dialogFolder = folder;
    }
    void clickLanguageItem(int slot) override
    {
        log(QStringLiteral("clickLanguageItem(%1)").arg(slot));
        checkedLanguage = slot;
        // A negative slot means Random and must not reach at(). For a real slot the caption is
        // copied now, so the slot has to be enabled first; before that its caption is still the
        // key.
        LangFolder = slot < 0 ? randomCaption : langSlots.at(size_t(slot)).caption;
        // Setting the combo text raises its change, which copies the text into LangFolder again.
        languageComboText = LangFolder;
        LangFolder = languageComboText;
    }
    void mnuAlarmOn_Click() override
    {
        log(QStringLiteral("mnuAlarmOn_Click"));
        // Acts as a toggle, so a second call switches the alarm off again. AlarmTime is kept then
        // and can still be saved.
        if (alarmOn) {
            alarmOn = false;
            alarmLabel = QStringLiteral("alarm OFF");
            chkAlarmOn = false;
        } else {
            // The time comes from the text box, so an entry has to be applied before this call to
            // be used here. Otherwise the initial "Text1" matches no time and is taken over as it
            // is.
            AlarmTime = normaliseAlarm(txtAlarmTime);
            alarmLabel = QStringLiteral("alarm ") + AlarmTime;
            alarmOn = true;
            chkAlarmOn = true;
        }
    }
    void applyAlarmTimeEntry(const QString &value) override
    {
        log(QStringLiteral("applyAlarmTimeEntry(%1)").arg(value));
        AlarmTime = normaliseAlarm(value);
        // While the alarm is off the label must go on saying so; the time appears in it when the
        // alarm is switched on.
        if (alarmOn)
            alarmLabel = QStringLiteral("alarm ") + AlarmTime;
        // The normalised form goes back into the box, so switching the alarm on later gets the
        // same time.
        txtAlarmTime = AlarmTime;
    }

    bool digitalShown() const override { return digital; }
    QString timeScheduleCaption() const override { return scheduleCaption; }
    QString hourBoxText(int index) const override { return hourText.at(size_t(index)); }
    bool intervalItemChecked(const QString &name) const override { return checkedInterval == name; }
    bool slotItemEnabled(int slot) const override { return langSlots.at(size_t(slot)).enabled; }
    // For a slot that was never enabled this is its key, so the caption alone does not tell
    // whether a folder was set.
    QString slotItemCaption(int slot) const override { return langSlots.at(size_t(slot)).caption; }
    QString randomItemCaption() const override { return randomCaption; }
    QString slotTypeText(int slot) const override { return langSlots.at(size_t(slot)).type; }
    QString slotDialogFolder(int slot) const override { return langSlots.at(size_t(slot)).dialogFolder; }
    QString langFolder() const override { return LangFolder; }
    bool alarmOnChecked() const override { return alarmOn; }
    // Gives the stored time, not the text box, so the result is empty until an entry is applied or
    // the alarm is switched on.
    QString alarmTimeForFile() const override { return AlarmTime; }

private:
    // Each changing operation calls this before it touches the state, so ops holds the calls in
    // order with their arguments as passed: an hour of "30" is logged as 30 although the box ends
    // up with "23".
    void log(const QString &op)
    {
        if (recording)
            ops.append(op);
    }
};
