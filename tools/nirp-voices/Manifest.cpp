/*
 * Keeps a tab-separated list of clip name, file hash and recipe in each voice folder, so setup can
 * tell its own clips from the user's. Setup loads the list, compares each recorded recipe with a
 * freshly built one, and asks whether the file still hashes as recorded before remaking it. Hash
 * and recipe answer separate questions: who owns the clip, and whether it is out of date.
 */
#include "Manifest.h"

#include "SafeSave.h"
#include "Shape.h"
#include "WordTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

const QString header = u"# Made by nirp-voices: clip, SHA-256 of the file as made, engine and words. A clip that no"
                       u"\n# longer matches its hash is kept as it is by nirp-voices setup and make.\n"_s;

QString path(const QString &folder)
{
    return QDir(folder).filePath(QString::fromUtf16(ManifestName));
}

} // namespace

std::optional<Manifest> Manifest::read(const QString &folder)
{
    QFile file(path(folder));
    // The isFile() test comes first so that a named pipe or a directory under this name is never
    // opened.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Manifest m;
    const QStringList lines = QString::fromUtf8(file.read(1 << 20)).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        // A malformed line is skipped, which leaves its clip unrecorded and so the user's; for a
        // repeated name the last line wins.
        if (f.size() == 3 && !f[0].isEmpty() && f[1].size() == 64)
            m.clips.insert(f[0], {f[1], f[2]});
    }
    return m;
}

bool Manifest::write(const QString &folder, QString *error) const
{
    QByteArray bytes = header.toUtf8();
    for (auto it = clips.cbegin(); it != clips.cend(); ++it)
        bytes += (it.key() + u'\t' + it->hash + u'\t' + it->recipe + u'\n').toUtf8();
    const SafeSaveOutcome saved = saveFileSafely(path(folder), bytes);
    if (!saved.ok && error)
        *error = u"cannot write %1: %2"_s.arg(path(folder), saved.why);
    return saved.ok;
}

bool Manifest::unchanged(const QString &name, const QString &clipPath) const
{
    // An unreadable file hashes to an empty string, which cannot equal the 64 characters read()
    // insists on.
    const auto it = clips.constFind(name);
    // A link is never the tool's: writing the clip would write wherever it points.
    return it != clips.cend() && !QFileInfo(clipPath).isSymLink() && fileHash(clipPath) == it->hash;
}

QString fileHash(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString clipRecipe(const Language &lang, const Word &word)
{
    QString how;
    if (word.carrier)
        how += u" cut from \"%1\""_s.arg(QString::fromUtf16(word.carrier));
    if (word.stretch != 1.0)
        how += u" at %1x duration"_s.arg(word.stretch);
    if (word.pitch != 1.0)
        how += u" at %1x pitch"_s.arg(word.pitch);
    // Setup compares this text exactly, so rewording it makes every recorded clip out of date. The
    // last two strings go in together, so a % in the words is not taken for a placeholder.
    return u"%1, %2 Hz, %3 dB, pause %4 ms: %5%6"_s.arg(engineName(lang))
        .arg(ClipRate)
        .arg(TargetLevelDb)
        .arg(PauseAfterMs)
        .arg(*word.text ? QString::fromUtf16(word.text) : u"(pause)"_s, how);
}

} // namespace voices
