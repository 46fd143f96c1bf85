#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QTextStream>

namespace voices {

// Magnitude (16-bit scale, about -44 dBFS) below which a sample counts as silence, both when trimming made
// clips and when checking a folder.
inline constexpr int QuietLevel = 200;
// Silence kept before and after the sound of a made clip.
inline constexpr int TrimMarginMs = 5;
// Length of the pause written where a language has no word for a clip.
inline constexpr int PauseMs = 50;
// A soundless clip up to this long is taken for a deliberate pause, not for a failed recording.
inline constexpr int MaxPauseMs = 100;

// Exit statuses of the commands.
inline constexpr int ExitOk = 0;
inline constexpr int ExitBad = 1; // a check found bad clips, or making a clip failed
inline constexpr int ExitUsage = 2;

class Synth;
struct Language;

int listLanguages(QTextStream &out);
// id is a language id of listLanguages(), or "all" to make every language into folder/<its folder name>.
int makeVoices(const QString &id, const QString &folder, QTextStream &out, QTextStream &err);
int checkFolder(const QString &folder, const QString &type, QTextStream &out, QTextStream &err);

struct BadClip
{
    QString name;   // clip file name, "07h.wav"
    QString reason; // "missing", "silent", "silent: empty" or "unreadable: " and SDL's reason
};
// The clips of grammar type `type` (one of grammarTypes()) that are missing, unreadable or silent in folder,
// in the order of requiredClips(). A folder that does not exist has every clip missing.
QList<BadClip> findBadClips(const QString &folder, const QString &type);

// Writes lang's clips into folder (created if needed): all of them, or only those named in *only. Prints one
// line on out for the language; false, with the reason on err, at the first clip that fails.
bool makeLanguage(Synth &synth, const Language &lang, const QString &folder, const QSet<QString> *only,
                  QTextStream &out, QTextStream &err);
// Prints the clips, and their words, that the language's grammar plays at a 24-hour time "HH:MM".
int sayTime(const QString &id, const QString &time, QTextStream &out, QTextStream &err);

} // namespace voices
