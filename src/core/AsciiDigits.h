#pragma once

#include <QChar>
#include <QStringView>

#include <algorithm>

// The clock's texts count only '0' to '9' as digits; QChar::isDigit would also take the digits of other
// scripts, such as full-width ones.
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A text of one or more ASCII digits and nothing else.
inline bool isAsciiDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isAsciiDigit);
}
