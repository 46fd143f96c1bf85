#include "Setup.h"

#include "ClipDecoder.h"
#include "ClipNames.h"
#include "Manifest.h"
#include "SafeSave.h"
#include "SdlLibrary.h"
#include "SettingsFile.h"
#include "SettingsHost.h"
#include "SetupStamp.h"
#include "SlotTable.h"
#include "Synth.h"
#include "Voices.h"
#include "WordTables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <dlfcn.h>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

// The state of a clock that has read nothing yet but the starter choices, as the settings writer reads it.
class StarterSettings final : public SettingsValues
{
public:
    bool digitalShown() const override { return true; }
    QString timeScheduleCaption() const override { return u"  Start  End"_s; }
    QString hourBoxText(int index) const override { return index == 0 ? u"7"_s : u"22"_s; }
    bool intervalItemChecked(const QString &name) const override { return name == u"1hour"; }
    bool slotItemEnabled(int slot) const override { return languageIn(slot) != nullptr; }
    // A slot that was never enabled keeps its key as its caption.
    QString slotItemCaption(int slot) const override
    {
        const Language *l = languageIn(slot);
        return QString::fromUtf16(l ? l->folder : slotConst(slot).key);
    }
    QString randomItemCaption() const override { return QString::fromUtf16(RandomText); }
    QString slotTypeText(int slot) const override
    {
        const Language *l = languageIn(slot);
        return QString::fromUtf16(l ? l->type : slotConst(slot).type);
    }
    QString slotDialogFolder(int slot) const override
    {
        const Language *l = languageIn(slot);
        return QString::fromUtf16(l ? l->folder : slotConst(slot).folder);
    }
    QString langFolder() const override { return QString::fromUtf16(findLanguage(u"en"_s)->folder); }
    bool alarmOnChecked() const override { return false; }
    QString alarmTimeForFile() const override { return u"07:00"_s; }

private:
    static const Language *languageIn(int slot)
    {
        for (const Language &l : languages()) {
            if (l.slot == slot)
                return &l;
        }
        return nullptr;
    }
};

// Everything the check below looks at, as it is before the check: each language's folder, manifest and clips, the
// settings file (only whether there is one), and the sound library whose decoder judges the clips.
std::optional<std::string> stampBeforeCheck(const QString &dir)
{
    std::vector<StampEntry> entries;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        if (!seen.contains(path)) {
            seen.insert(path);
            entries.push_back({QFile::encodeName(path).toStdString()});
        }
    };
    for (const Language &lang : languages()) {
        const QString folder = QString::fromUtf16(lang.folder);
        add(folder);
        add(folder + u'/' + QString::fromUtf16(ManifestName));
        for (const Word &w : lang.words)
            add(folder + u'/' + QString::fromUtf16(w.clip));
        for (const QString &clip : requiredClips(QString::fromUtf16(lang.type)))
            add(folder + u'/' + clip);
    }
    entries.push_back({QFile::encodeName(QString::fromUtf16(SettingsFileName)).toStdString(), true});
    Dl_info library = {};
    if (const SdlLibrary *api = sdl(); api && ::dladdr(reinterpret_cast<void *>(api->GetError), &library) != 0 &&
                                       library.dli_fname && library.dli_fname[0] == '/')
        entries.push_back({library.dli_fname});
    return takeSetupStamp(QFile::encodeName(dir).toStdString(), "/proc/self/exe", entries);
}

} // namespace

QByteArray starterSettingsBytes()
{
    return settingsFileBytes(StarterSettings());
}

int setupFolder(const QString &dir, QTextStream &out, QTextStream &err)
{
    const QDateTime started = QDateTime::currentDateTimeUtc();
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        err << u"cannot create folder %1"_s.arg(dir) << Qt::endl;
        return ExitBad;
    }

    // Every start runs this on a folder that is nearly always complete, so the languages' clips are checked
    // all at once, each language on a thread of its own. Once a clip has been made, the languages after it are
    // checked again as they come, in case a folder is shared.
    prepareClipDecoding();
    const std::optional<std::string> stamp = stampBeforeCheck(dir);
    std::vector<std::future<QList<BadClip>>> checks;
    for (const Language &lang : languages()) {
        checks.push_back(std::async(std::launch::async,
                                    [folder = QDir(dir).filePath(QString::fromUtf16(lang.folder)),
                                     type = QString::fromUtf16(lang.type)] { return findBadClips(folder, type); }));
    }

    bool ok = true;
    bool madeAny = false;
    Synth synth; // starts an engine only when a clip has to be made, so that a complete folder is checked quickly
    size_t index = 0;
    for (const Language &lang : languages()) {
        const QString folder = QDir(dir).filePath(QString::fromUtf16(lang.folder));
        QList<BadClip> checked = checks[index++].get();
        if (madeAny)
            checked = findBadClips(folder, QString::fromUtf16(lang.type));
        QMap<QString, QString> bad;
        for (const BadClip &b : checked)
            bad.insert(b.name, b.reason);
        const std::optional<Manifest> found = Manifest::read(folder);
        Manifest manifest = found.value_or(Manifest{});
        QSet<QString> todo;
        QStringList theirs; // bad clips that are the user's
        bool anyPresent = false;
        for (const Word &w : lang.words) {
            const QString name = QString::fromUtf16(w.clip);
            const QString path = QDir(folder).filePath(name);
            if (!present(path)) {
                todo.insert(name);
                continue;
            }
            anyPresent = true;
            // A good clip this version would make the same way is left as it is without reading it.
            const bool outdated = found && manifest.clips.value(name).recipe != clipRecipe(lang, w);
            if (!bad.contains(name) && !outdated)
                continue;
            // The tool's own clip is remade; one the user changed since is the user's.
            if (found && manifest.unchanged(name, path))
                todo.insert(name);
            else if (bad.contains(name))
                theirs.append(u"%1 (%2)"_s.arg(name, bad.value(name)));
        }
        if (!found && anyPresent) {
            // Made by hand or by an older version: the user's, all of it.
            if (!bad.isEmpty()) {
                err << u"%1: %2 of its clips are bad, but nirp-voices did not make this folder (it has no %3), so it"
                       u" is left alone; nirp-voices make %4 %1 --replace remakes it"_s.arg(folder)
                           .arg(bad.size())
                           .arg(QString::fromUtf16(ManifestName), QString::fromUtf16(lang.id))
                    << Qt::endl;
                ok = false;
            }
            continue;
        }
        if (!theirs.isEmpty()) {
            err << u"%1: left alone, changed since nirp-voices made them: %2"_s.arg(folder, theirs.join(u", "_s))
                << Qt::endl;
            ok = false;
        }
        if (!todo.isEmpty()) {
            madeAny = true;
            if (!makeLanguage(synth, lang, folder, todo, manifest, out, err))
                ok = false;
        }
    }

    // Whatever lies under that name is the user's, even an empty file or a dangling link.
    const QString ini = QDir(dir).filePath(QString::fromUtf16(SettingsFileName));
    const QFileInfo iniInfo(ini);
    bool wroteIni = false;
    if (!iniInfo.exists() && !iniInfo.isSymLink()) {
        wroteIni = true;
        const SaveResult saved = saveSettingsFile(ini, starterSettingsBytes());
        if (saved.ok) {
            out << u"wrote %1"_s.arg(ini) << Qt::endl;
        } else {
            err << saved.reason << Qt::endl;
            ok = false;
        }
    }

    // A folder found complete, and left as it was, is not checked again at the next start while its stamp holds
    // (nirp-prepare). The stamp is only a shortcut: when it cannot be written the next start checks everything.
    const QString stampName = QDir(dir).filePath(QString::fromLatin1(SetupStampName));
    const QByteArray stampPath = QFile::encodeName(stampName);
    removeSaveLeftovers(stampName, started);
    if (ok && !madeAny && !wroteIni && stamp)
        saveFileSafely(stampPath, QByteArray::fromStdString(*stamp));
    else
        ::unlink(stampPath.constData());
    return ok ? ExitOk : ExitBad;
}

} // namespace voices
