#include "SettingsFile.h"

#include "IntervalTable.h"
#include "SafeSave.h"
#include "SlotTable.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringView>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString intervalName(int index)
{
    return QString::fromUtf16(intervalItem(index).name);
}

// Slots compared with LangFolder when saving; Random (-1) comes between Italian and User01.
constexpr std::array<int, SlotCount + 1> languageSaveOrder{0,  1,  2,  3,  4,  5,  6,  7,  8,  -1, 9,  10, 11, 12, 13,
                                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

// Counting characters as code points, so that a key line ending in a character outside the BMP does not
// hand half a surrogate pair to the type box.
qsizetype unitsOfFirstChars(QStringView s, qsizetype chars)
{
    qsizetype i = 0;
    for (qsizetype n = 0; n < chars && i < s.size(); ++n)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

QString firstChars(const QString &s, qsizetype chars)
{
    return s.left(unitsOfFirstChars(s, chars));
}

QString lastChars(const QString &s, qsizetype chars)
{
    qsizetype i = s.size();
    for (qsizetype n = 0; n < chars && i > 0; ++n)
        i -= (s[i - 1].isLowSurrogate() && i - 2 >= 0 && s[i - 2].isHighSurrogate()) ? 2 : 1;
    return s.mid(i);
}

// One line's text. A U+FEFF at the start of a line is kept like any other character: Qt's plain UTF-8
// conversion drops it, so a value beginning with one would read back shorter than it was written.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder decode(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decode(bytes);
}

// A value line, cut after MaxSettingsLineChars characters.
QString decodeValue(QByteArrayView bytes)
{
    QString line = decodeLine(bytes);
    // A line never holds more code points than bytes, so short lines skip the walk.
    if (bytes.size() > MaxSettingsLineChars)
        line.truncate(unitsOfFirstChars(line, MaxSettingsLineChars));
    return line;
}

struct KeyLine
{
    QString key;
    QString tail;
};

// Only the match key and the tail of a key line are used, taken from the whole line however long it is.
KeyLine decodeKeyLine(QByteArrayView bytes)
{
    const QString line = decodeLine(bytes);
    return {firstChars(line, 7), lastChars(line, 2)};
}

// A line of the written file: CR and LF cannot be stored inside a line, and writing them would shift every
// later entry (or forge a key line), so they become blanks.
void appendLine(QByteArray &out, QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    out += text.toUtf8();
    out += "\r\n";
}

QString nameThe(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

SaveResult saveFailure(const QString &path, const QString &why)
{
    return {false, u"The settings could not be saved to \"%1\": %2"_s.arg(nameThe(path), why)};
}

} // namespace

void LoadSettings(SettingsReplay &host, const QString &path)
{
    // Only a regular file: a directory or a device under that name must not stall or feed the reader.
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(MaxSettingsFileBytes);
    file.close();
    applySettingsBytes(host, bytes);
}

void loadSettingsAtStart(SettingsReplay &host)
{
    removeSaveLeftovers(QString::fromUtf16(SettingsFileName), QDateTime::currentDateTimeUtc());
    LoadSettings(host);
}

void applySettingsBytes(SettingsReplay &host, const QByteArray &allBytes)
{
    QByteArrayView bytes(allBytes);
    if (bytes.size() > MaxSettingsFileBytes)
        bytes = bytes.first(MaxSettingsFileBytes);
    // Editors that save "UTF-8 with BOM" would otherwise hide the first key line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    std::optional<KeyLine> keyLine; // a key line waiting for its value line
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView raw = bytes.sliced(start, end - start);
        if (keyLine) {
            ApplySetting(host, keyLine->key, decodeValue(raw), keyLine->tail);
            keyLine.reset();
        } else if (!raw.isEmpty() && raw[0] == '*') {
            keyLine = decodeKeyLine(raw);
        }
        start = end;
        if (start < size)
            start += (bytes[start] == '\r' && start + 1 < size && bytes[start + 1] == '\n') ? 2 : 1;
    }
    // A key line left waiting here was the last line of the file: it has no value and is dropped.
}

void ApplySetting(SettingsReplay &host, const QString &key, const QString &value, const QString &tail)
{
    if (key == u"*ClockT") {
        if (value == u"Digital")
            host.mnuDigital_Click();
        else if (value == u"Analog")
            host.mnuAnalog_Click();
    } else if (key == u"*TimeIn") {
        host.clickIntervalItem(intervalName(intervalIndexForComboText(value)));
    } else if (key == u"*TimeSc") {
        host.setTimeScheduleCaption(value);
        host.lblTimeSchedule_Click();
        host.lblTimeSchedule_Click();
    } else if (key == u"*TimeAS") {
        host.setHourBoxText(0, value);
    } else if (key == u"*TimeAE") {
        host.setHourBoxText(1, value);
    } else if (key == u"*Langua") {
        int item = 0; // anything unknown chooses Programer
        if (value == QStringView(RandomKey)) {
            item = -1;
        } else {
            for (const SlotConst &slot : slotTable()) {
                if (value == QStringView(slot.key)) {
                    item = slot.index;
                    break;
                }
            }
        }
        host.clickLanguageItem(item);
    } else if (key == u"*AlrmoN") {
        if (value == u"oN" || value == u"on" || value == u"On" || value == u"ON")
            host.mnuAlarmOn_Click();
    } else if (key == u"*AlmTim") {
        host.applyAlarmTimeEntry(value);
    } else if (key.size() == 7 && key.startsWith(u'*')) {
        // "*" + tag + "oN" (enabled slot) or "*" + tag + "oF" (disabled slot).
        const QStringView tag = QStringView(key).sliced(1, 4);
        const QStringView state = QStringView(key).sliced(5, 2);
        const bool on = state == u"oN";
        if (!on && state != u"oF")
            return;
        for (const SlotConst &slot : slotTable()) {
            if (tag != QStringView(slot.tag))
                continue;
            if (on) {
                host.EnableLangSlot(slot.index, value);
                host.setSlotTypeText(slot.index, tail);
            } else {
                host.setSlotDialogFolder(slot.index, value);
            }
            return;
        }
    }
}

QByteArray settingsFileBytes(const SettingsValues &host)
{
    QByteArray out;
    out.reserve(1024);
    appendLine(out, u"*ClockType"_s);
    appendLine(out, host.digitalShown() ? u"Digital"_s : u"Analog"_s);
    appendLine(out, u"*TimeSchedule"_s);
    appendLine(out, host.timeScheduleCaption());
    appendLine(out, u"*TimeAStart"_s);
    appendLine(out, host.hourBoxText(0));
    appendLine(out, u"*TimeAEnd"_s);
    appendLine(out, host.hourBoxText(1));

    // The first marked item in table order; "Nothing" when none of the others is marked.
    int interval = IntervalNothing;
    for (int i = 0; i < IntervalCount; ++i) {
        if (i != IntervalNothing && host.intervalItemChecked(intervalName(i))) {
            interval = i;
            break;
        }
    }
    appendLine(out, u"*TimeInterval"_s);
    appendLine(out, intervalName(interval));

    for (const SlotConst &slot : slotTable()) {
        const QString tag = QString::fromUtf16(slot.tag);
        if (host.slotItemEnabled(slot.index)) {
            appendLine(out, u'*' + tag + u"oN"_s + host.slotTypeText(slot.index));
            appendLine(out, host.slotItemCaption(slot.index));
        } else {
            appendLine(out, u'*' + tag + u"oFF"_s);
            appendLine(out, host.slotDialogFolder(slot.index));
        }
    }

    const QString current = host.langFolder();
    QString languageKey = QString::fromUtf16(slotConst(0).key);
    for (int item : languageSaveOrder) {
        const QString caption = item < 0 ? host.randomItemCaption() : host.slotItemCaption(item);
        if (caption == current) {
            languageKey = QString::fromUtf16(item < 0 ? RandomKey : slotConst(item).key);
            break;
        }
    }
    appendLine(out, u"*Language"_s);
    appendLine(out, languageKey);

    appendLine(out, u"*AlrmoN"_s);
    appendLine(out, host.alarmOnChecked() ? u"oN"_s : u"oFF"_s);
    appendLine(out, u"*AlmTim"_s);
    appendLine(out, host.alarmTimeForFile());
    return out;
}

SaveResult saveSettingsFile(const QString &path, const QByteArray &bytes)
{
    const SafeSaveOutcome outcome = saveFileSafely(path, bytes);
    if (!outcome.ok)
        return saveFailure(path, outcome.why);
    return {true, QString()};
}

SaveResult SaveSettings(const SettingsValues &host, const QString &path)
{
    return saveSettingsFile(path, settingsFileBytes(host));
}
