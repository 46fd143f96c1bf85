#pragma once

#include "Grammars.h"

#include <QString>

class ClipDevice;
class Clock;
class LanguageSlots;
class RandomSource;
struct NirpState;

// The announcement of the time as the "Time" button makes it, on no control: the main window's button and
// nirp-say both speak through these, the window with its Languages' languageSlots() and its caption of lblAMPM,
// nirp-say with what the settings file alone gives.

// "Random" becomes a language drawn from the language combo's lines; any other language stays.
void resolveRandomLanguage(NirpState &state, const LanguageSlots &languages, RandomSource &random);
// CurLangType becomes the type of the slot whose caption is the current language; it stays when there is none.
void lookupSlotType(NirpState &state, const LanguageSlots &languages);
// The state an announcement of `timeText` (FormatTime12's text) speaks from: TimeText and its pieces, and
// CurLangType for the current language. The "Time" button's announcement and the plan of one ahead both make it.
void setAnnouncedTime(NirpState &state, const LanguageSlots &languages, const QString &timeText);
// The clips of the current slots, with the grammar of CurLangType, handed to `play` one at a time; the device
// learns them all first. Missing clips list their folder once per announcement, not once per clip.
void speakSlots(NirpState &state, const QString &ampmCaption, ClipDevice &device, const PlayClip &play);
// The "Time" button: the time of `clock` now, in the current language ("Random" drawn for this announcement
// alone), spoken with the caption of lblAMPM given. The device neither waits nor stays silent.
void speakTimeNow(NirpState &state, const LanguageSlots &languages, const Clock &clock, RandomSource &random,
                  ClipDevice &device, const QString &ampmCaption, const PlayClip &play);
// The caption lblAMPM gets from a tick at the time of `clock` now: the half of the day.
QString halfOfDayNow(NirpState &state, const Clock &clock);
