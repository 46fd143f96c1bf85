#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace voices {

struct Language;
struct Word;

// The file in a voice folder that records which clips nirp-voices made there. A clip is the tool's to replace
// only while its file still has the hash recorded when it was made; anything else is the user's.
inline constexpr char16_t ManifestName[] = u"nirp-voices.manifest";

struct MadeClip
{
    QString hash;   // SHA-256 of the file as written, hex
    QString recipe; // what made it: see clipRecipe()
};

struct Manifest
{
    QMap<QString, MadeClip> clips; // by clip file name

    // The manifest of folder; nullopt when it has none (or it cannot be read, which is treated the same: the
    // folder is then the user's).
    static std::optional<Manifest> read(const QString &folder);
    // Written atomically; false with *error.
    bool write(const QString &folder, QString *error) const;
    // True when name is recorded and the file at path still has its recorded hash.
    bool unchanged(const QString &name, const QString &path) const;
};

// SHA-256 of a file's bytes, hex; empty when it cannot be read.
QString fileHash(const QString &path);

// The engine, the shaping and the words a clip is made from. A clip made from an older recipe is out of date.
QString clipRecipe(const Language &lang, const Word &word);

} // namespace voices
