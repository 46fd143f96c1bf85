#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct NirpState;

// The caption of lblAMPM while a minute voice test runs; every grammar then leaves out the hour.
inline const QString TestMarker = QStringLiteral("TEST");

// What a grammar routine reads: the folder, the pieces cut from TimeText and the caption of lblAMPM.
struct GrammarInput
{
    QString LangFolder;
    QString HourText;
    QString MinTens;
    QString MinOnes;
    QString AMPMCaption;
};

// One clip of an announcement: the remembered slot it goes through (1..3 = WavPath1..WavPath3) and the path
// stored there before playing. No path means "play what the slot already holds" ("Th" with a caption that is
// neither AM nor PM).
struct ClipStep
{
    int slot = 1;
    std::optional<QString> path;

    friend bool operator==(const ClipStep &, const ClipStep &) = default;
};

using ClipSteps = QList<ClipStep>;
using GrammarRoutine = ClipSteps (*)(const GrammarInput &);

// The eleven grammars. Each is pure: the ordered clips of one announcement, paths built as
// folder + "\" + file name (the backslash is kept; the player maps it to the host separator).
ClipSteps SpeakJa(const GrammarInput &in);
ClipSteps SpeakEn(const GrammarInput &in);
ClipSteps SpeakTh(const GrammarInput &in);
ClipSteps SpeakDa(const GrammarInput &in);
ClipSteps SpeakIt(const GrammarInput &in);
ClipSteps SpeakGe(const GrammarInput &in);
ClipSteps SpeakTa(const GrammarInput &in);
ClipSteps SpeakSp(const GrammarInput &in);
ClipSteps SpeakFr(const GrammarInput &in);
ClipSteps SpeakRu(const GrammarInput &in);
ClipSteps SpeakCh(const GrammarInput &in);

// The dispatch table: exact, case-sensitive match of the type; anything else (also "", "ja") is SpeakJa.
GrammarRoutine grammarFor(const QString &type);
inline ClipSteps grammarSteps(const QString &type, const GrammarInput &in)
{
    return grammarFor(type)(in);
}

// A clip path by the path rule: folder, one backslash, file name.
inline QString clipPath(const QString &folder, const QString &fileName)
{
    return folder + QLatin1Char('\\') + fileName;
}

// The grammar input of an announcement from the state record and the caption of lblAMPM.
GrammarInput grammarInput(const NirpState &state, const QString &ampmCaption);

using PlayClip = std::function<void(const QString &path)>;
using PrefetchClips = std::function<void(const QStringList &paths)>;

// Speaks state's time with the grammar of state.CurLangType: for each clip the path is first stored in its
// WavPathN (when the step has one) and then that slot's text is handed to play, which returns when the clip
// has ended. Slots the grammar does not use keep their old paths. Before the first clip, prefetch (when given)
// learns every text play will be handed, in order, so that a player can load them ahead.
void SpeakByType(NirpState &state, const QString &ampmCaption, const PlayClip &play,
                 const PrefetchClips &prefetch = {});
