/*
 * Announces the clock's time through a NirpState: speakTimeNow() settles the language and then the
 * time text in it, and speakSlots() builds the clips from that state. The order matters, as the
 * slot type is looked up by the language already settled.
 */
#include "SpeakTime.h"

#include "Announce.h"
#include "ClipDevice.h"
#include "ClipPath.h"
#include "Clock.h"
#include "LanguageSlots.h"
#include "NirpState.h"
#include "RandomSource.h"
#include "TimeText.h"

void resolveRandomLanguage(NirpState &state, const LanguageSlots &languages, RandomSource &random)
{
    // When the pick yields nothing, "Random" itself stays as the language.
    if (state.LangFolder == QStringView(RandomText))
        state.LangFolder = randomPick(languages.lines(), random.next()).value_or(state.LangFolder);
}

void lookupSlotType(NirpState &state, const LanguageSlots &languages)
{
    const int slot = languages.lookupSpeakSlot(state.LangFolder);
    if (slot >= 0)
        state.CurLangType = languages.row(slot)->type;
}

void setAnnouncedTime(NirpState &state, const LanguageSlots &languages, const QString &timeText)
{
    state.TimeText = timeText;
    cutTimeText(state);
    lookupSlotType(state, languages);
}

void speakSlots(NirpState &state, const QString &ampmCaption, ClipDevice &device, const PlayClip &play)
{
    // A named local, so that it lasts until SpeakByType() has returned, over the prefetch and the
    // playing alike.
    const ClipFolderScope folders;
    SpeakByType(state, ampmCaption, play, [&device](const QStringList &paths) { device.prefetch(paths); });
}

void speakTimeNow(NirpState &state, const LanguageSlots &languages, const Clock &clock, RandomSource &random,
                  ClipDevice &device, const QString &ampmCaption, const PlayClip &play)
{
    // The draw overwrites LangFolder, so it is put back at the end and "Random" is drawn anew next
    // time; CurLangType keeps the drawn language's type.
    const QString remembered = state.LangFolder;
    resolveRandomLanguage(state, languages, random);
    device.setWait(false);
    setAnnouncedTime(state, languages, FormatTime12(state, clockText(clock.currentTime())));
    device.setNotify(true);
    speakSlots(state, ampmCaption, device, play);
    state.LangFolder = remembered;
}

QString halfOfDayNow(NirpState &state, const Clock &clock)
{
    return FormatTime12(state, clockText(clock.currentTime())).left(2);
}
