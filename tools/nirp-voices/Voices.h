#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QTextStream>

namespace voices {

// Magnitude (16-bit scale, about -44 dBFS) below which a sample counts as silence when checking a folder.
inline constexpr int QuietLevel = 200;
// A soundless clip up to this long is taken for a deliberate pause, not for a failed recording.
inline constexpr int MaxPauseMs = 100;

// Exit statuses of the commands.
inline constexpr int ExitOk = 0;
inline constexpr int ExitBad = 1; // a check found bad clips, or making a clip failed
inline constexpr int ExitUsage = 2;

class Synth;
struct Language;
struct Manifest;

// Whether make may replace the clips that are the user's: clips changed since nirp-voices made them, and every
// clip of a folder that has no manifest.
enum class Replace
{
    Ours,
    Everything,
};

int listLanguages(QTextStream &out);
// id is a language id or folder name of listLanguages() in any letter case, or "all" to make every language into
// folder/<its folder name>. Replaces only the clips it made that are unchanged since, unless replace says
// otherwise; a folder holding clips but no manifest is left alone then.
int makeVoices(const QString &id, const QString &folder, Replace replace, QTextStream &out, QTextStream &err);
int checkFolder(const QString &folder, const QString &type, QTextStream &out, QTextStream &err);

struct BadClip
{
    QString name;   // clip file name, "07h.wav"
    QString reason; // "missing", "silent", "silent: empty", or the decoder's name and detail: "cut short: ..."
};
// The clips of grammar type `type` (one of grammarTypes()) that the clock would skip in folder, in the order of
// requiredClips(): those the player's decoder refuses (missing, unreadable, cut short, bad chunk sizes, too large,
// unsupported), and the silent ones. A folder that does not exist has every clip missing.
QList<BadClip> findBadClips(const QString &folder, const QString &type);

// Writes the clips of lang named in `only` into folder (created if needed) and records them in manifest, which
// is written to the folder. Prints one line on out for the language; false, with the reason on err, at the first
// clip that fails (the manifest then records the clips made before it).
bool makeLanguage(Synth &synth, const Language &lang, const QString &folder, const QSet<QString> &only,
                  Manifest &manifest, QTextStream &out, QTextStream &err);

// True when something, even a dangling link, lies at path.
bool present(const QString &path);
// Prints the clips, and their words, that the language's grammar plays at a 24-hour time "HH:MM".
int sayTime(const QString &id, const QString &time, QTextStream &out, QTextStream &err);

} // namespace voices
