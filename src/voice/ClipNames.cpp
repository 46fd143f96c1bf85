/*
 * Builds, for each grammar type, the list of clip files its phrases name for hours 1 to 12, so a
 * list has to change together with the routine that speaks that type. The type picks a branch by
 * exact, case-sensitive match, and small helpers append number ranges and single names to a fresh
 * list; nothing is kept between calls.
 */
#include "ClipNames.h"

using namespace Qt::StringLiterals;

namespace {

// "<first><suffix>" .. "<last><suffix>" with two-digit numbers.
void addRange(QStringList &out, int first, int last, const QString &suffix)
{
    // The zero padding gives the names the grammars build, such as 05m.wav for ones digit 5.
    for (int i = first; i <= last; ++i)
        out.append(QString::number(i).rightJustified(2, u'0') + suffix);
}

void addNames(QStringList &out, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names)
        out.append(QString::fromUtf16(n));
}

QStringList ja()
{
    QStringList l;
    addRange(l, 1, 12, u"h.wav"_s);
    addNames(l, {u"10.wav", u"20.wav", u"30.wav", u"40.wav", u"50.wav"});
    addRange(l, 0, 9, u"m.wav"_s);
    return l;
}

QStringList en()
{
    QStringList l;
    addRange(l, 1, 12, u"h.wav"_s);
    addNames(l, {u"oclock.wav", u"0.wav"});
    // Minutes 10 to 19 have one clip each, while 00m.wav follows a round ten: 40 is 40.wav, then
    // 00m.wav.
    addRange(l, 0, 19, u"m.wav"_s);
    addNames(l, {u"20.wav", u"30.wav", u"40.wav", u"50.wav"});
    return l;
}

// "Ch", "Th" and "Ta" share Ja's minute clips, with one extra clip each.
QStringList jaLike(const QStringList &hours, const char16_t *extra)
{
    QStringList l = hours;
    addRange(l, 0, 9, u"m.wav"_s);
    addNames(l, {extra, u"10.wav", u"20.wav", u"30.wav", u"40.wav", u"50.wav"});
    return l;
}

QStringList hoursH()
{
    QStringList l;
    addRange(l, 1, 12, u"h.wav"_s);
    return l;
}

QStringList hoursAmPm()
{
    QStringList l;
    addRange(l, 1, 12, u"hAM.wav"_s);
    addRange(l, 1, 12, u"hPM.wav"_s);
    return l;
}

QStringList tensPlain()
{
    return {u"20.wav"_s, u"30.wav"_s, u"40.wav"_s, u"50.wav"_s};
}

} // namespace

QStringList requiredClips(const QString &type)
{
    QStringList l;
    if (type == u"En")
        return en();
    if (type == u"Th")
        return jaLike(hoursAmPm(), u"1m.wav");
    if (type == u"Ch")
        return jaLike(hoursH(), u"2m.wav");
    if (type == u"Ta")
        return jaLike(hoursH(), u"30m.wav");
    if (type == u"Ru") {
        // Hours and minutes share these clips; 00.wav is left out because minute 0 adds nothing
        // after the hour.
        addRange(l, 1, 19, u".wav"_s);
        return l + tensPlain();
    }
    if (type == u"Fr") {
        addRange(l, 1, 19, u".wav"_s);
        addNames(l, {u"20.wav", u"21.wav", u"30.wav", u"31.wav", u"40.wav", u"41.wav", u"50.wav", u"51.wav"});
        return l;
    }
    if (type == u"It") {
        addRange(l, 0, 19, u".wav"_s);
        return l + tensPlain();
    }
    if (type == u"Sp") {
        l = hoursH();
        l.append(u"y.wav"_s);
        // 00.wav is needed for minute 20, which plays 20.wav and then 00.wav.
        addRange(l, 0, 19, u".wav"_s);
        l += tensPlain();
        addNames(l, {u"30y.wav", u"40y.wav", u"50y.wav"});
        return l;
    }
    if (type == u"Ge") {
        addRange(l, 1, 19, u".wav"_s);
        l += tensPlain();
        l.append(u"oclock.wav"_s);
        addRange(l, 1, 9, u"m.wav"_s);
        return l;
    }
    if (type == u"Da") {
        addRange(l, 0, 19, u".wav"_s);
        l += tensPlain();
        l.append(u"oclock.wav"_s);
        // Starts at 00, unlike "Ge", because a round ten still plays a ones clip: 20 is 00m.wav,
        // then 20.wav.
        addRange(l, 0, 9, u"m.wav"_s);
        return l;
    }
    return ja();
}
