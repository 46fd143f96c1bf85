#include "Setup.h"

#include "SettingsFile.h"
#include "SettingsHost.h"
#include "SlotTable.h"
#include "Synth.h"
#include "Voices.h"
#include "WordTables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

// The state of a clock that has read nothing yet but the starter choices. Only the writer's side is used, so
// the replayed operations do nothing.
class StarterSettings final : public SettingsHost
{
public:
    void mnuDigital_Click() override {}
    void mnuAnalog_Click() override {}
    void clickIntervalItem(const QString &) override {}
    void setTimeScheduleCaption(const QString &) override {}
    void lblTimeSchedule_Click() override {}
    void setHourBoxText(int, const QString &) override {}
    void EnableLangSlot(int, const QString &) override {}
    void setSlotTypeText(int, const QString &) override {}
    void setSlotDialogFolder(int, const QString &) override {}
    void clickLanguageItem(int) override {}
    void mnuAlarmOn_Click() override {}
    void applyAlarmTimeEntry(const QString &) override {}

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

} // namespace

QByteArray starterSettingsBytes()
{
    return settingsFileBytes(StarterSettings());
}

int setupFolder(const QString &dir, QTextStream &out, QTextStream &err)
{
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        err << u"cannot create folder %1"_s.arg(dir) << Qt::endl;
        return ExitBad;
    }

    bool ok = true;
    // espeak-ng is started only when a clip has to be made, so that the check of a complete folder stays quick.
    std::optional<Synth> synth;
    for (const Language &lang : languages()) {
        const QString folder = QDir(dir).filePath(QString::fromUtf16(lang.folder));
        const QList<BadClip> bad = findBadClips(folder, QString::fromUtf16(lang.type));
        if (bad.isEmpty())
            continue;
        if (!synth) {
            synth.emplace();
            if (!synth->ok())
                err << synth->error() << Qt::endl;
        }
        if (!synth->ok()) {
            ok = false;
            continue;
        }
        QSet<QString> names;
        for (const BadClip &b : bad)
            names.insert(b.name);
        if (!makeLanguage(*synth, lang, folder, &names, out, err))
            ok = false;
    }

    // Whatever lies under that name is the user's, even an empty file or a dangling link.
    const QString ini = QDir(dir).filePath(QString::fromUtf16(SettingsFileName));
    const QFileInfo iniInfo(ini);
    if (!iniInfo.exists() && !iniInfo.isSymLink()) {
        const SaveResult saved = saveSettingsFile(ini, starterSettingsBytes());
        if (saved.ok) {
            out << u"wrote %1"_s.arg(ini) << Qt::endl;
        } else {
            err << saved.reason << Qt::endl;
            ok = false;
        }
    }
    return ok ? ExitOk : ExitBad;
}

} // namespace voices
