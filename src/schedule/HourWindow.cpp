/*
 * Turns the texts of the hour boxes into hours from 0 to 23 and tests whether an hour lies in the
 * window they set. Box texts go through leadingNumber, then through a correction for the display
 * and a rounding for the value, which hourBoxChange puts in order. The schedule caption serves as
 * the switch: toggledSchedule makes the next one and hourWindowAllows reads it. Nothing is stored
 * here, so the caller keeps the caption and both hours.
 */
#include "HourWindow.h"

#include "AsciiDigits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

// Two toggles in a row normalise a caption: an unknown one ends as " All Day", while the two known
// ones come back unchanged.
ScheduleToggle toggledSchedule(const QString &caption)
{
    if (caption == StartEndCaption)
        return {AllDayCaption.toString(), false};
    return {StartEndCaption.toString(), true};
}

QStringList hourBoxList()
{
    QStringList list;
    list.reserve(24);
    for (int h = 0; h < 24; ++h)
        list.append(QString::number(h));
    return list;
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    // Copy the longest prefix of the form [sign] digits [. digits] [e [sign] digits] as ASCII for from_chars,
    // which ignores the locale. The sign is kept apart because from_chars takes no '+'.
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string ascii = "0"; // a leading zero keeps ".5" in a form every from_chars accepts
    int digits = 0;
    // Reads the mantissa as 0.d times ten to this power: "123" gives 3 and "0.005" gives -2.
    int magnitude = 0; // decimal position of the first significant digit, for telling overflow from underflow
    bool significant = false;
    while (i < n && isAsciiDigit(text[i])) {
        ascii += char(text[i].unicode());
        ++digits;
        if (text[i] != u'0')
            significant = true;
        if (significant)
            ++magnitude;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        std::string fraction;
        while (j < n && isAsciiDigit(text[j])) {
            fraction += char(text[j].unicode());
            if (!significant) {
                if (text[j] == u'0')
                    --magnitude;
                else
                    significant = true;
            }
            ++j;
        }
        if (!fraction.empty()) {
            ascii += '.';
            ascii += fraction;
            digits += int(fraction.size());
        }
        // A point after digits is consumed even with no fraction, so "5.e1" reads 50; a lone "."
        // is not a number.
        if (digits > 0)
            i = j;
    }
    // A zero mantissa leaves before the exponent is looked at, so "0e999" is 0 and "-0" gives no
    // negative zero.
    if (digits == 0 || !significant)
        return 0.0;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        // An "e" without digits behind it is ignored: "5e+" reads 5.
        if (j < n && isAsciiDigit(text[j])) {
            std::string expText = "e";
            if (expNegative)
                expText += '-';
            while (j < n && isAsciiDigit(text[j])) {
                expText += char(text[j].unicode());
                // Saturate: a thousand-digit exponent must not overflow the counter.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j].unicode() - u'0');
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            ascii += expText;
        }
    }

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)ptr;
    // from_chars reports both extremes with the same error and leaves value unset, so the sign of
    // the combined power decides: "1e400" gives 401 and infinity, "1e-400" gives -399 and 0.
    if (ec == std::errc::result_out_of_range)
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

std::optional<QString> hourBoxCorrection(const QString &text)
{
    const double number = leadingNumber(text);
    if (number < 0)
        return u"0"_s;
    // The unrounded number counts, so "23.4" is replaced by "23" although it would round to 23
    // anyway.
    if (number > 23)
        return u"23"_s;
    return std::nullopt;
}

qint16 hourBoxValue(const QString &text)
{
    // Clamped before the conversion, so that infinity or a huge number cannot make the cast undefined.
    const double rounded = std::nearbyint(leadingNumber(text));
    // With the default rounding mode 0.5 becomes 0, 2.5 becomes 2 and 3.5 becomes 4.
    if (!(rounded > 0))
        return 0;
    if (rounded > 23)
        return 23;
    return qint16(rounded);
}

HourBoxChange hourBoxChange(const QString &text)
{
    std::optional<QString> corrected = hourBoxCorrection(text);
    // The hour is read from the corrected text, so box and value agree: "30" yields "23" and 23.
    // It must be computed before the move below empties the correction.
    const qint16 hour = hourBoxValue(corrected.value_or(text));
    return {std::move(corrected), hour};
}

bool hourWindowAllows(qint16 hour24, const QString &tickText, const QString &scheduleCaption, qint16 schedStart,
                      qint16 schedEnd)
{
    if (scheduleCaption == AllDayCaption)
        return true;
    const int h = hour24;
    const int s = schedStart;
    const int e = schedEnd;
    if (s <= h && h < e)
        return true;
    // A window across midnight: 22 to 6 admits 22, 23 and 0 to 5. Equal start and end match
    // neither this row nor the one above.
    if (e < s && (h >= s || h < e))
        return true;
    // The end hour still gets its first minute: a window from 8 to 17 allows 17:00 but not 17:01.
    return h == e && QStringView(tickText).mid(6, 2) == u"00";
}
