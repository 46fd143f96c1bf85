/*
 * Makes, checks and lists folders of spoken clock clips, and shows which clips a given time plays.
 * makeVoices() hands each language to makeInto(), which compares the folder with its manifest to
 * choose the clips that may be written; makeLanguage() then speaks, shapes and writes them and
 * records each in that manifest. One Synth serves a whole run, so languages that share an engine
 * share its start. Checking runs separately: findBadClips() judges the files and checkFolder()
 * reports the result.
 */
#include "Voices.h"

#include "ClipNames.h"
#include "Grammars.h"
#include "Manifest.h"
#include "Shape.h"
#include "SlotTable.h"
#include "Synth.h"
#include "WavIo.h"
#include "WordTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

bool knownType(const QString &type)
{
    // The comparison is case-sensitive, unlike the one in findLanguage(): "en" does not match
    // "En".
    const auto &types = grammarTypes();
    return std::any_of(types.begin(), types.end(), [&](const char16_t *t) { return type == QStringView(t); });
}

} // namespace

bool present(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // notice a dangling link.
    return info.exists() || info.isSymLink();
}

bool makeLanguage(Synth &synth, const Language &lang, const QString &folder, const QSet<QString> &only,
                  Manifest &manifest, QTextStream &out, QTextStream &err)
{
    // The folder and the engine come first: if either fails, no clip and no manifest has been
    // touched. mkpath() also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder)) {
        err << u"cannot create folder %1"_s.arg(folder) << Qt::endl;
        return false;
    }
    if (!synth.use(lang)) {
        err << synth.error() << Qt::endl;
        return false;
    }
    bool ok = true;
    Sound raw;
    qsizetype made = 0;
    for (const Word &w : lang.words) {
        const QString name = QString::fromUtf16(w.clip);
        // The loop follows the language's table, so clips are made in table order and a name in
        // `only` that the table lacks is ignored.
        if (!only.contains(name))
            continue;
        const QString text = QString::fromUtf16(w.text);
        Samples clip;
        // An empty text is a pause, such as 00m.wav in English. No engine is asked, but a file is
        // still written, because findBadClips() reports a required clip without one as missing.
        if (text.isEmpty()) {
            clip = silentClip();
        } else {
            // With a carrier, "seven" is spoken as "the time is seven o'clock" and cut out of it;
            // without one, the text is spoken alone.
            const bool said = w.carrier
                                  ? synth.speakWithin(QString::fromUtf16(w.carrier), text, raw, w.stretch, w.pitch)
                                  : synth.speak(text, raw, w.stretch, w.pitch);
            if (!said) {
                err << synth.error() << Qt::endl;
                ok = false;
                break;
            }
            clip = shapeSpokenClip(raw.samples, raw.rate);
            // Speech that leaves no samples after shaping is a failure here, before an existing
            // clip at the path is touched.
            if (clip.empty()) {
                err << u"%1 said nothing for \"%2\" (%3)"_s.arg(engineName(lang), text, name) << Qt::endl;
                ok = false;
                break;
            }
        }
        const QString path = QDir(folder).filePath(name);
        // A replaced link is replaced itself, not the file it points to.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        QString error;
        if (!writeWav(path, clip, ClipRate, &error)) {
            err << error << Qt::endl;
            ok = false;
            break;
        }
        // The hash is taken from the file on disk, so this has to follow a successful writeWav().
        manifest.clips.insert(name, {fileHash(path), clipRecipe(lang, w)});
        ++made;
    }
    QString error;
    // This also runs after a failed clip: the clips already written must be recorded, or the next
    // run would take them for the user's. With nothing made, the manifest on disk stays as it was.
    if (made > 0 && !manifest.write(folder, &error)) {
        err << error << Qt::endl;
        ok = false;
    }
    out << u"%1\t%2 clips\t%3"_s.arg(QString::fromUtf16(lang.id)).arg(made).arg(folder) << Qt::endl;
    return ok;
}

int listLanguages(QTextStream &out)
{
    for (const Language &l : languages()) {
        out << QString::fromUtf16(l.id) << u'\t' << QString::fromUtf16(l.type) << u'\t' << QString::fromUtf16(l.folder)
            << u'\t' << l.slot << u'\n';
    }
    out.flush();
    return ExitOk;
}

namespace {

// make for one language: which clips may be written, then writing them.
bool makeInto(Synth &synth, const Language &lang, const QString &folder, Replace replace, QTextStream &out,
              QTextStream &err)
{
    // `found` is kept beside the working copy because a folder without a manifest is treated
    // differently below from one whose manifest has no entries.
    const std::optional<Manifest> found = Manifest::read(folder);
    QStringList theirs; // present clips that are not the tool's to replace
    QSet<QString> todo;
    Manifest manifest = found.value_or(Manifest{});
    for (const Word &w : lang.words) {
        const QString name = QString::fromUtf16(w.clip);
        const QString path = QDir(folder).filePath(name);
        // A clip may be written if its path is free or its file is still as the manifest records
        // it. present() keeps a dangling link from passing for a free path.
        if (!present(path) || manifest.unchanged(name, path))
            todo.insert(name);
        else
            theirs.append(name);
    }
    if (replace == Replace::Everything) {
        for (const QString &name : theirs) {
            out << u"replaced %1"_s.arg(QDir(folder).filePath(name)) << Qt::endl;
            todo.insert(name);
            // makeLanguage() adds a new entry once the clip is written. If it stops earlier, the
            // manifest it writes does not claim the user's file.
            manifest.clips.remove(name);
        }
    } else if (!found && !theirs.isEmpty()) {
        // One such clip is enough to refuse the whole folder, missing clips included. A folder
        // with none of the language's clips does not get here and is filled normally.
        err << u"%1 holds clips that nirp-voices did not make (it has no %2): left alone; "
               u"nirp-voices make %3 %1 --replace replaces them"_s.arg(folder, QString::fromUtf16(ManifestName),
                                                                       QString::fromUtf16(lang.id))
            << Qt::endl;
        return false;
    } else {
        for (const QString &name : theirs) {
            out << u"kept %1: changed since nirp-voices made it"_s.arg(QDir(folder).filePath(name)) << Qt::endl;
            manifest.clips.remove(name);
        }
    }
    return makeLanguage(synth, lang, folder, todo, manifest, out, err);
}

} // namespace

int makeVoices(const QString &id, const QString &folder, Replace replace, QTextStream &out, QTextStream &err)
{
    const bool all = id.compare(u"all", Qt::CaseInsensitive) == 0;
    const Language *one = all ? nullptr : findLanguage(id);
    if (!all && !one) {
        err << u"unknown language \"%1\" (see: nirp-voices list)"_s.arg(id) << Qt::endl;
        return ExitUsage;
    }
    Synth synth;
    if (one)
        return makeInto(synth, *one, folder, replace, out, err) ? ExitOk : ExitBad;
    bool ok = true;
    for (const Language &l : languages()) {
        // A language that fails does not stop the ones after it; it only turns the exit status
        // into ExitBad.
        if (!makeInto(synth, l, QDir(folder).filePath(QString::fromUtf16(l.folder)), replace, out, err))
            ok = false;
    }
    return ok ? ExitOk : ExitBad;
}

int checkFolder(const QString &folder, const QString &type, QTextStream &out, QTextStream &err)
{
    if (!knownType(type)) {
        err << u"unknown grammar type \"%1\""_s.arg(type) << Qt::endl;
        return ExitUsage;
    }
    const QList<BadClip> bad = findBadClips(folder, type);
    for (const BadClip &b : bad)
        out << b.name << u'\t' << b.reason << u'\n';
    out.flush();
    const qsizetype total = requiredClips(type).size();
    if (!bad.isEmpty()) {
        // The summary goes to err, whether good or bad, so that out holds nothing but the list of
        // bad clips.
        err << u"%1 of %2 clips bad in %3"_s.arg(bad.size()).arg(total).arg(folder) << Qt::endl;
        return ExitBad;
    }
    err << u"all %1 clips good in %2"_s.arg(total).arg(folder) << Qt::endl;
    return ExitOk;
}

QList<BadClip> findBadClips(const QString &folder, const QString &type)
{
    QList<BadClip> bad;
    for (const QString &name : requiredClips(type)) {
        const ClipInfo info = inspectClip(QDir(folder).filePath(name), QuietLevel);
        // The order of the tests matters. Peak and length mean something only for a playable clip,
        // and an empty clip must be caught before the last test, which would pass its 0 ms as a
        // pause. At 22050 Hz, a quiet clip of 2205 frames lasts exactly 100 ms and is accepted;
        // one frame more is "silent".
        QString reason;
        if (info.error == ClipError::Missing)
            reason = clipErrorName(info.error);
        else if (!info.playable())
            reason = clipErrorName(info.error) + u": "_s + info.message;
        else if (info.frames == 0)
            reason = u"silent: empty"_s;
        else if (info.peak < QuietLevel && info.durationMs() > MaxPauseMs)
            reason = u"silent"_s;
        if (!reason.isEmpty())
            bad.append({name, reason});
    }
    return bad;
}

int sayTime(const QString &id, const QString &time, QTextStream &out, QTextStream &err)
{
    const Language *lang = findLanguage(id);
    const QTime t = QTime::fromString(time, u"H:mm"_s);
    if (!lang || !t.isValid()) {
        err << u"say needs a language of the list and a time HH:MM"_s << Qt::endl;
        return ExitUsage;
    }
    // Hours 0 and 12 both become 12, and 19 becomes 7. For 19:05 the grammar gets "07", "0", "5"
    // and "PM".
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QString mm = QString::number(t.minute()).rightJustified(2, u'0');
    const GrammarInput in{QString::fromUtf16(lang->folder), QString::number(h12).rightJustified(2, u'0'), mm.left(1),
                          mm.right(1), t.hour() < 12 ? u"AM"_s : u"PM"_s};
    for (const ClipStep &step : grammarSteps(QString::fromUtf16(lang->type), in)) {
        // Step paths use backslashes; the last section is the file name. A step without a path
        // gives an empty name, which is printed with "?", like a name the table lacks.
        const QString name = step.path.value_or(QString()).section(u'\\', -1);
        QString text = u"?"_s;
        for (const Word &w : lang->words) {
            if (name == QStringView(w.clip))
                text = *w.text ? QString::fromUtf16(w.text) : u"(pause)"_s;
        }
        out << name << u'\t' << text << u'\n';
    }
    out.flush();
    return ExitOk;
}

} // namespace voices
