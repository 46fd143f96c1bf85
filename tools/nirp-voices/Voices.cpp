#include "Voices.h"

#include "ClipNames.h"
#include "Grammars.h"
#include "SlotTable.h"
#include "Synth.h"
#include "WavIo.h"
#include "WordTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

bool knownType(const QString &type)
{
    const auto &types = grammarTypes();
    return std::any_of(types.begin(), types.end(), [&](const char16_t *t) { return type == QStringView(t); });
}

} // namespace

bool makeLanguage(Synth &synth, const Language &lang, const QString &folder, const QSet<QString> *only,
                  QTextStream &out, QTextStream &err)
{
    if (!QDir().mkpath(folder)) {
        err << u"cannot create folder %1"_s.arg(folder) << Qt::endl;
        return false;
    }
    if (!synth.setVoice(lang.voice)) {
        err << synth.error() << Qt::endl;
        return false;
    }
    const int rate = synth.sampleRate();
    const int margin = rate * TrimMarginMs / 1000;
    Samples raw;
    qsizetype made = 0;
    for (const Word &w : lang.words) {
        if (only && !only->contains(QString::fromUtf16(w.clip)))
            continue;
        const QString text = QString::fromUtf16(w.text);
        Samples clip;
        if (text.isEmpty()) {
            clip.assign(size_t(rate * PauseMs / 1000), 0);
        } else {
            if (!synth.speak(text, raw)) {
                err << synth.error() << Qt::endl;
                return false;
            }
            clip = trimSilence(raw, QuietLevel, margin);
            if (clip.empty()) {
                err << u"espeak-ng said nothing for \"%1\" (%2)"_s.arg(text, QString::fromUtf16(w.clip)) << Qt::endl;
                return false;
            }
        }
        QString error;
        if (!writeWav(QDir(folder).filePath(QString::fromUtf16(w.clip)), clip, rate, &error)) {
            err << error << Qt::endl;
            return false;
        }
        ++made;
    }
    out << u"%1\t%2 clips\t%3"_s.arg(QString::fromUtf16(lang.id)).arg(made).arg(folder) << Qt::endl;
    return true;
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

int makeVoices(const QString &id, const QString &folder, QTextStream &out, QTextStream &err)
{
    const bool all = id == u"all";
    const Language *one = all ? nullptr : findLanguage(id);
    if (!all && !one) {
        err << u"unknown language \"%1\" (see: nirp-voices list)"_s.arg(id) << Qt::endl;
        return ExitUsage;
    }
    Synth synth;
    if (!synth.ok()) {
        err << synth.error() << Qt::endl;
        return ExitBad;
    }
    if (one)
        return makeLanguage(synth, *one, folder, nullptr, out, err) ? ExitOk : ExitBad;
    for (const Language &l : languages()) {
        if (!makeLanguage(synth, l, QDir(folder).filePath(QString::fromUtf16(l.folder)), nullptr, out, err))
            return ExitBad;
    }
    return ExitOk;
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
        const QString path = QDir(folder).filePath(name);
        QString reason;
        if (!QFileInfo(path).isFile()) {
            reason = u"missing"_s;
        } else {
            const ClipInfo info = inspectWav(path, QuietLevel);
            if (!info.readable)
                reason = u"unreadable: "_s + info.error;
            else if (info.frames == 0)
                reason = u"silent: empty"_s;
            else if (info.peak < QuietLevel && info.durationMs() > MaxPauseMs)
                reason = u"silent"_s;
        }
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
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QString mm = QString::number(t.minute()).rightJustified(2, u'0');
    const GrammarInput in{QString::fromUtf16(lang->folder), QString::number(h12).rightJustified(2, u'0'), mm.left(1),
                          mm.right(1), t.hour() < 12 ? u"AM"_s : u"PM"_s};
    for (const ClipStep &step : grammarSteps(QString::fromUtf16(lang->type), in)) {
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
