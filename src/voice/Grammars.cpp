/*
 * Turns a time, given as digit texts, into an ordered list of clips and plays it. SpeakByType()
 * copies what the grammars read out of the state, lets grammarFor() choose a routine, and then
 * walks the returned steps, storing each path in its slot before playing that slot. The routines
 * themselves touch no state: they branch on the digits as numbers but build file names from the
 * texts as given. The order of the steps is the order of speech; the slot number only says where a
 * path is remembered.
 */
#include "Grammars.h"

#include "NirpState.h"

using namespace Qt::StringLiterals;

namespace {

// A digit text read as a number. Text that is no number gives -1, which lies outside every range the
// grammars test, so such a digit simply ends the phrase where an out-of-range digit would.
int number(const QString &digit)
{
    bool ok = false;
    const int v = digit.toInt(&ok);
    return ok ? v : -1;
}

bool inRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Collects the steps of one phrase; every path lies in the same folder.
class Phrase
{
public:
    // Keeps a reference, so the input must outlive the phrase; the routines below satisfy this by
    // building the phrase and returning its steps within one call.
    explicit Phrase(const GrammarInput &in) : m_in(in) {}

    Phrase &add(int slot, const QString &fileName)
    {
        m_steps.append(ClipStep{slot, clipPath(m_in.LangFolder, fileName)});
        return *this;
    }
    // A step without a path leaves the slot as it is, so what is heard depends on what an earlier
    // announcement stored there.
    Phrase &replaySlot(int slot)
    {
        m_steps.append(ClipStep{slot, std::nullopt});
        return *this;
    }
    ClipSteps steps() const { return m_steps; }

private:
    const GrammarInput &m_in;
    ClipSteps m_steps;
};

// True during a minute test, when the routines leave out the hour clip.
bool marked(const GrammarInput &in)
{
    return in.AMPMCaption == TestMarker;
}

// The file name pieces shared by several grammars; [hh], [t] and [n] are the texts as given.
// clang-format off
QString hourH(const GrammarInput &in) { return in.HourText + u"h.wav"_s; }      // [hh]h.wav
QString hourPlain(const GrammarInput &in) { return in.HourText + u".wav"_s; }   // [hh].wav
QString tens0(const GrammarInput &in) { return in.MinTens + u"0.wav"_s; }       // [t]0.wav
QString onesM(const GrammarInput &in) { return u"0"_s + in.MinOnes + u"m.wav"_s; } // 0[n]m.wav
QString onesPlain(const GrammarInput &in) { return u"0"_s + in.MinOnes + u".wav"_s; } // 0[n].wav
QString teenPlain(const GrammarInput &in) { return u"1"_s + in.MinOnes + u".wav"_s; } // 1[n].wav
// clang-format on

// "Ch", "Th" and "Ta": Ja's scheme, each with one change of its own.
enum class JaLike
{
    Ch,
    Th,
    Ta
};

// The hour comes first, then the minute as a tens clip and a ones clip. The special ones clips
// apply only after a ten: for "Th", minute 21 is 20.wav and 1m.wav, but minute 1 is the ordinary
// 01m.wav.
ClipSteps speakJaLike(const GrammarInput &in, JaLike kind)
{
    Phrase p(in);
    if (!marked(in)) {
        if (kind != JaLike::Th)
            p.add(1, hourH(in));
        else if (in.AMPMCaption == u"AM")
            p.add(1, in.HourText + u"hAM.wav"_s);
        else if (in.AMPMCaption == u"PM")
            p.add(1, in.HourText + u"hPM.wav"_s);
        else
            p.replaySlot(1);
    }
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (t == 0) {
        if (inRange(n, 1, 9))
            p.add(3, onesM(in));
    } else if (inRange(t, 1, 5)) {
        // Has to be tested before the tens clip is added, since 30m.wav stands for the whole
        // minute; 31 goes on as 30.wav, 01m.wav.
        if (kind == JaLike::Ta && t == 3 && n == 0)
            return p.add(2, u"30m.wav"_s).steps();
        p.add(2, tens0(in));
        if (kind == JaLike::Ch && n == 2)
            p.add(3, u"2m.wav"_s);
        else if (kind == JaLike::Th && n == 1)
            p.add(3, u"1m.wav"_s);
        else if (kind != JaLike::Ta && n == 0)
            p.add(3, u"00m.wav"_s);
        else
            p.add(3, onesM(in));
    }
    return p.steps();
}

// "Ru", "Fr" and "It": plain number clips.
enum class Plain
{
    Ru,
    Fr,
    It
};

// Hour and minute use the same number clips, so 05:15 is 05.wav, 15.wav. Minute 0 adds nothing to
// the hour, and with the test marker it gives an empty list.
ClipSteps speakPlain(const GrammarInput &in, Plain kind)
{
    Phrase p(in);
    if (!marked(in))
        p.add(1, hourPlain(in));
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (t == 0) {
        if (inRange(n, 1, 9)) {
            // Both clips go through slot 3. This works because each step is played before the next
            // one overwrites the slot: minute 5 is 00.wav, then 05.wav.
            if (kind == Plain::It)
                p.add(3, u"00.wav"_s);
            p.add(3, onesPlain(in));
        }
    } else if (t == 1) {
        p.add(2, teenPlain(in));
    } else if (inRange(t, 2, 5)) {
        // "Ru" remembers a round ten in slot 3, so slot 2 keeps its older path. For "Fr", 21 is
        // the single clip 21.wav, while 22 is 20.wav and 02.wav.
        if (n == 0)
            p.add(kind == Plain::Ru ? 3 : 2, tens0(in));
        else if (n == 1 && kind == Plain::Fr)
            p.add(3, in.MinTens + u"1.wav"_s);
        else if (inRange(n, 1, 9))
            p.add(2, tens0(in)).add(3, onesPlain(in));
    }
    return p.steps();
}

} // namespace

ClipSteps SpeakJa(const GrammarInput &in)
{
    Phrase p(in);
    if (!marked(in))
        p.add(1, hourH(in));
    // Minute 0 ends after the hour and minute 5 adds only 05m.wav. From 10 on the ones clip is
    // played even when it is zero: 10 is 10.wav, 00m.wav.
    const int t = number(in.MinTens);
    if (t == 0) {
        if (!inRange(number(in.MinOnes), 1, 9))
            return p.steps();
    } else if (inRange(t, 1, 5)) {
        p.add(2, tens0(in));
    } else {
        return p.steps();
    }
    return p.add(3, onesM(in)).steps();
}

ClipSteps SpeakEn(const GrammarInput &in)
{
    Phrase p(in);
    if (!marked(in))
        p.add(1, hourH(in));
    // The minute has four shapes: 00 is oclock.wav, 05 is 0.wav and 05m.wav, 13 is the single
    // 13m.wav, and 25 is 20.wav and 05m.wav.
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (t == 0) {
        // oclock is the minute's own clip here, so the test marker keeps it.
        if (n == 0)
            p.add(1, u"oclock.wav"_s);
        else if (inRange(n, 1, 9))
            p.add(3, u"0.wav"_s).add(3, onesM(in));
    } else if (t == 1) {
        p.add(2, u"1"_s + in.MinOnes + u"m.wav"_s);
    } else if (inRange(t, 2, 5)) {
        p.add(2, tens0(in)).add(3, onesM(in));
    }
    return p.steps();
}

ClipSteps SpeakCh(const GrammarInput &in)
{
    return speakJaLike(in, JaLike::Ch);
}

ClipSteps SpeakTh(const GrammarInput &in)
{
    return speakJaLike(in, JaLike::Th);
}

ClipSteps SpeakTa(const GrammarInput &in)
{
    return speakJaLike(in, JaLike::Ta);
}

ClipSteps SpeakRu(const GrammarInput &in)
{
    return speakPlain(in, Plain::Ru);
}

ClipSteps SpeakFr(const GrammarInput &in)
{
    return speakPlain(in, Plain::Fr);
}

ClipSteps SpeakIt(const GrammarInput &in)
{
    return speakPlain(in, Plain::It);
}

ClipSteps SpeakSp(const GrammarInput &in)
{
    Phrase p(in);
    const bool hour = !marked(in);
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (hour)
        p.add(1, hourH(in));
    // y.wav joins the hour to a minute, so it is left out on the full hour and in a minute test,
    // where one of the two is absent.
    if (hour && !(t == 0 && n == 0))
        p.add(2, u"y.wav"_s);
    if (t == 0) {
        if (inRange(n, 1, 9))
            p.add(3, onesPlain(in));
    } else if (t == 1) {
        p.add(2, teenPlain(in));
    } else if (t == 2) {
        // Every minute of the twenties, 20 included, takes a ones clip: minute 20 plays 00.wav.
        p.add(2, tens0(in)).add(3, onesPlain(in));
    } else if (inRange(t, 3, 5)) {
        // The joined form of the ten is used only when ones follow: 35 is 30y.wav, 05.wav, but 30
        // is plain 30.wav.
        if (n == 0)
            p.add(2, tens0(in));
        else if (inRange(n, 1, 9))
            p.add(2, in.MinTens + u"0y.wav"_s).add(3, onesPlain(in));
    }
    return p.steps();
}

ClipSteps SpeakGe(const GrammarInput &in)
{
    Phrase p(in);
    if (!marked(in))
        p.add(1, hourPlain(in)).add(1, u"oclock.wav"_s);
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (t == 0) {
        if (inRange(n, 1, 9))
            p.add(3, onesPlain(in));
    } else if (t == 1) {
        p.add(2, teenPlain(in));
    } else if (inRange(t, 2, 5)) {
        // The ones are spoken before the tens, so the slot 3 step comes ahead of the slot 2 step:
        // 25 is 05m.wav, then 20.wav.
        if (inRange(n, 1, 9))
            p.add(3, onesM(in));
        p.add(2, tens0(in));
    }
    return p.steps();
}

// Speaks the minute first and the hour last: 05:25 is 05m.wav, 20.wav, oclock.wav, 05.wav. On the
// full hour oclock.wav is left out, giving 00.wav, 05.wav.
ClipSteps SpeakDa(const GrammarInput &in)
{
    Phrase p(in);
    const int t = number(in.MinTens);
    const int n = number(in.MinOnes);
    if (t == 0)
        p.add(3, onesPlain(in));
    else if (t == 1)
        p.add(2, teenPlain(in));
    else if (inRange(t, 2, 5))
        p.add(3, onesM(in)).add(2, tens0(in));
    if (marked(in))
        return p.steps();
    if (!(t == 0 && n == 0))
        p.add(1, u"oclock.wav"_s);
    return p.add(1, hourPlain(in)).steps();
}

// Never returns null, so the result can be called at once. A type added here also needs its branch
// in requiredClips(), or the clips listed for it are those of "Ja".
GrammarRoutine grammarFor(const QString &type)
{
    struct Entry
    {
        const char16_t *type;
        GrammarRoutine routine;
    };
    static constexpr Entry table[] = {
        {u"Ja", SpeakJa}, {u"En", SpeakEn}, {u"Th", SpeakTh}, {u"Da", SpeakDa}, {u"It", SpeakIt}, {u"Ge", SpeakGe},
        {u"Ta", SpeakTa}, {u"Sp", SpeakSp}, {u"Fr", SpeakFr}, {u"Ru", SpeakRu}, {u"Ch", SpeakCh},
    };
    for (const Entry &e : table) {
        if (type == QStringView(e.type))
            return e.routine;
    }
    return SpeakJa;
}

GrammarInput grammarInput(const NirpState &state, const QString &ampmCaption)
{
    // The fields are filled by position and all are strings, so a changed order in GrammarInput
    // would still compile and put the texts in the wrong places.
    return GrammarInput{state.LangFolder, state.HourText, state.MinTens, state.MinOnes, ampmCaption};
}

// play must hold a callable, because it is called without a test; prefetch may be empty.
void SpeakByType(NirpState &state, const QString &ampmCaption, const PlayClip &play, const PrefetchClips &prefetch)
{
    // The steps are all built before the first clip plays; the routines read nothing a step writes.
    const ClipSteps steps = grammarFor(state.CurLangType)(grammarInput(state, ampmCaption));
    // Any slot number other than 1 or 2 means WavPath3.
    const auto slotOf = [](NirpState &s, int slot) -> QString & {
        return slot == 1 ? s.WavPath1 : slot == 2 ? s.WavPath2 : s.WavPath3;
    };
    if (prefetch) {
        // The steps are rehearsed on a copy, so a step without a path finds the text its slot will
        // hold by then, while the live slots stay unchanged until their clips are due.
        NirpState ahead = state;
        QStringList paths;
        for (const ClipStep &step : steps) {
            QString &slot = slotOf(ahead, step.slot);
            if (step.path)
                slot = *step.path;
            paths.append(slot);
        }
        prefetch(paths);
    }
    for (const ClipStep &step : steps) {
        QString &slot = slotOf(state, step.slot);
        if (step.path)
            slot = *step.path;
        play(slot);
    }
}
