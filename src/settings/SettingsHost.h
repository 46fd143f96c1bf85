#pragma once

#include <QString>

// What the settings file needs from the main window. The reader replays the user's own operations through the
// first part (SettingsReplay), so that menus, labels and boxes end up exactly as after those clicks; the writer
// reads every value back from the controls through the second (SettingsValues). The main window implements both
// (SettingsHost); tests use a recording fake, nirp-say replays the file onto its languages alone, and nirp-voices
// writes a file it never reads.
//
// Slot indices are 0..28 as in SlotTable.h; -1 names the Random item `mnuUser00` where a method says so.

// ---- Operations replayed by the reader ----
class SettingsReplay
{
public:
    virtual ~SettingsReplay() = default;

    // Display mode menu items: the effect of their Click.
    virtual void mnuDigital_Click() = 0;
    virtual void mnuAnalog_Click() = 0;
    // Performs the Click of the interval menu item captioned `name`, one of "Nothing", "1hour", "1min", "2min",
    // "5min", "10min", "15min", "30min" (the reader never passes anything else).
    virtual void clickIntervalItem(const QString &name) = 0;
    // Sets the caption of `lblTimeSchedule` and nothing else (no toggle, no box shown or hidden).
    virtual void setTimeScheduleCaption(const QString &caption) = 0;
    // The window toggle.
    virtual void lblTimeSchedule_Click() = 0;
    // Sets the text of the main window's hour box `Combo1(index)`, index 0 (start) or 1 (end), raising its change
    // handling as typing does (limits to 0..23, sets SchedStart or SchedEnd).
    virtual void setHourBoxText(int index, const QString &text) = 0;
    // Enables slot `slot` with `folder`: menu item enabled and shown, caption, dialog check box, dialog folder box,
    // folder appended to the language combo's list. Does not touch the type.
    virtual void EnableLangSlot(int slot, const QString &folder) = 0;
    // Sets the text of the dialog's type box `Combo1(slot)` on frmLanSet.
    virtual void setSlotTypeText(int slot, const QString &type) = 0;
    // Sets the text of the dialog's folder box `txtLanFolder(slot)` and nothing else.
    virtual void setSlotDialogFolder(int slot, const QString &folder) = 0;
    // Performs the Click on a Language menu item: slot 0..28, or -1 for the Random item `mnuUser00`. The item is
    // clicked whether or not it is enabled.
    virtual void clickLanguageItem(int slot) = 0;
    // The alarm switch (toggles).
    virtual void mnuAlarmOn_Click() = 0;
    // The stored alarm time: the host normalises `value` to "hh:mm" into AlarmTime, captions `lblAlarmTime` with
    // it when the switch is on, and puts AlarmTime into `txtAlarmTime`.
    virtual void applyAlarmTimeEntry(const QString &value) = 0;
};

// ---- Values read by the writer ----
class SettingsValues
{
public:
    virtual ~SettingsValues() = default;

    // True when the digital label `lblTime` is shown (the analog face is not).
    virtual bool digitalShown() const = 0;
    virtual QString timeScheduleCaption() const = 0;
    // Text of the main window's hour box `Combo1(index)`, index 0 or 1.
    virtual QString hourBoxText(int index) const = 0;
    // Whether the interval menu item captioned `name` carries the check mark.
    virtual bool intervalItemChecked(const QString &name) const = 0;
    // The committed copy of a slot: its menu item's Enabled flag and caption.
    virtual bool slotItemEnabled(int slot) const = 0;
    virtual QString slotItemCaption(int slot) const = 0;
    // Caption of the Random item `mnuUser00`.
    virtual QString randomItemCaption() const = 0;
    // The dialog's type box and folder box of a slot.
    virtual QString slotTypeText(int slot) const = 0;
    virtual QString slotDialogFolder(int slot) const = 0;
    // The current language, `LangFolder`.
    virtual QString langFolder() const = 0;
    virtual bool alarmOnChecked() const = 0;
    // AlarmTime formatted "hh:mm" as the file stores it.
    virtual QString alarmTimeForFile() const = 0;
};

// Both: what the main window is to the settings file.
class SettingsHost : public SettingsReplay, public SettingsValues
{
};
