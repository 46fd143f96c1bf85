// How well the starter voices are understood, and how even their loudness is.
//
// nirp-voices makes every language into a temporary folder; beside it the English folder as the tool made it
// before (espeak-ng's English, 22.05 kHz, trimmed, neither levelled nor paused), or the folders of an existing
// root given on the command line. For 48 times spread over the day the clips of each English announcement are
// joined as the clock plays them (the clock's own grammar gives the clips and their order) and handed to
// pocketsphinx's US English recogniser, once with its general language model and once with a grammar of
// clock readings. A time is right when every word comes out, in order, and nothing else.
// Loudness: the speech level of every spoken clip (its spread, highest to lowest), the highest sample after
// the player's conversion, and the EBU R128 loudness of the 48 joined announcements of every language.
//
//   bench_voices [-v] [-q] [OLD_ROOT]
//     OLD_ROOT  a folder holding language folders made by an earlier nirp-voices, to compare with
//     -v        also print every time a recogniser got wrong, with what it heard
//     -q        make only English and print only the new English folder's scores
#include "ClipDecoder.h"
#include "Grammars.h"
#include "Manifest.h"
#include "Shape.h"
#include "Synth.h"
#include "Voices.h"
#include "WavIo.h"
#include "WordTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <ebur128.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const char *const ModelDir = "/usr/share/pocketsphinx/model/en-us";
constexpr int RecogniserRate = 16000;
constexpr int Times = 48;

// Every English reading the clock makes: an hour, then o'clock, oh and a digit, a teen, or a tens word and
// perhaps a digit.
const char *const ClockGrammar = R"(#JSGF V1.0;
grammar clock;
<hour> = one | two | three | four | five | six | seven | eight | nine | ten | eleven | twelve;
<digit> = one | two | three | four | five | six | seven | eight | nine;
<teen> = ten | eleven | twelve | thirteen | fourteen | fifteen | sixteen | seventeen | eighteen | nineteen;
<tens> = twenty | thirty | forty | fifty;
public <time> = <hour> ( o'clock | oh <digit> | <teen> | <tens> [ <digit> ] );
)";

struct Time
{
    int hour; // 0..23
    int minute;
};

// Two times in every hour of the day, their minutes spread over the hour: o'clock, oh-digit, teens and tens.
QList<Time> benchTimes()
{
    QList<Time> times;
    for (int i = 0; i < Times; ++i)
        times.append({i / 2, (i * 23) % 60});
    return times;
}

GrammarInput inputFor(const QString &folder, Time t)
{
    const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    const QString mm = QString::number(t.minute).rightJustified(2, u'0');
    return {folder, QString::number(h12).rightJustified(2, u'0'), mm.left(1), mm.right(1),
            t.hour < 12 ? u"AM"_s : u"PM"_s};
}

// A clip as mono samples at `rate`, decoded by the player's decoder and resampled with soxr.
voices::Signal loadClip(const QString &path, int rate)
{
    const DecodeResult d = decodeClipFile(path);
    if (!d.ok())
        return {};
    const PcmResult pcm = convertClip(d.clip, d.clip.rate, 1);
    voices::Signal s(size_t(pcm.frames()));
    const auto *p = reinterpret_cast<const std::int16_t *>(pcm.pcm.constData());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(p[i]) / 32768.0f;
    return voices::resample(s, d.clip.rate, rate);
}

// The announcement at t in folder, as the clock plays it: the grammar's clips back to back.
voices::Signal announcement(const QString &type, const QString &folder, Time t, int rate)
{
    voices::Signal all;
    for (const ClipStep &step : grammarSteps(type, inputFor(folder, t))) {
        const voices::Signal clip = loadClip(step.path.value_or(QString()).replace(u'\\', u'/'), rate);
        all.insert(all.end(), clip.begin(), clip.end());
    }
    return all;
}

// What a listener should hear at t: the words of the English clips, pauses left out.
QStringList expectedWords(Time t)
{
    const voices::Language *en = voices::findLanguage(u"en"_s);
    QStringList words;
    for (const ClipStep &step : SpeakEn(inputFor(u"F"_s, t))) {
        const QString name = step.path->section(u'\\', -1);
        for (const voices::Word &w : en->words) {
            if (name == QStringView(w.clip) && *w.text)
                words += QString::fromUtf16(w.text).split(u' ');
        }
    }
    return words;
}

QStringList heardWords(const char *hyp)
{
    QStringList words;
    for (QString w : QString::fromUtf8(hyp ? hyp : "").split(u' ', Qt::SkipEmptyParts)) {
        if (w.startsWith(u'<') || w.startsWith(u'['))
            continue;
        const qsizetype alt = w.indexOf(u'('); // "two(2)": another pronunciation of the same word
        words.append((alt > 0 ? w.left(alt) : w).toLower());
    }
    return words;
}

struct Recogniser
{
    ps_decoder_t *ps = nullptr;
    explicit Recogniser(bool grammar)
    {
        const QByteArray hmm = QByteArray(ModelDir) + "/en-us";
        const QByteArray lm = QByteArray(ModelDir) + "/en-us.lm.bin";
        const QByteArray dict = QByteArray(ModelDir) + "/cmudict-en-us.dict";
        cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                       "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
        ps = config ? ps_init(config) : nullptr;
        if (ps && grammar && (ps_set_jsgf_string(ps, "clock", ClockGrammar) != 0 || ps_set_search(ps, "clock") != 0)) {
            ps_free(ps);
            ps = nullptr;
        }
        if (config)
            cmd_ln_free_r(config);
    }
    ~Recogniser()
    {
        if (ps)
            ps_free(ps);
    }
    QStringList hear(const voices::Signal &speech)
    {
        // A quarter second of silence either side, as between announcements.
        std::vector<int16> pcm(size_t(RecogniserRate / 4), 0);
        for (float f : speech)
            pcm.push_back(int16(std::lround(std::clamp(f * 32767.0f, -32768.0f, 32767.0f))));
        pcm.resize(pcm.size() + size_t(RecogniserRate / 4), 0);
        ps_start_utt(ps);
        ps_process_raw(ps, pcm.data(), pcm.size(), FALSE, TRUE);
        ps_end_utt(ps);
        return heardWords(ps_get_hyp(ps, nullptr));
    }
};

struct Loudness
{
    double lowDb = std::numeric_limits<double>::infinity();
    double highDb = -std::numeric_limits<double>::infinity();
    double peakDbfs = -std::numeric_limits<double>::infinity();
    double r128Low = std::numeric_limits<double>::infinity();
    double r128High = -std::numeric_limits<double>::infinity();
    int clips = 0;
};

double dbfs(int peak)
{
    return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -std::numeric_limits<double>::infinity();
}

Loudness measure(const voices::Language &lang, const QString &folder)
{
    Loudness l;
    for (const voices::Word &w : lang.words) {
        const QString path = QDir(folder).filePath(QString::fromUtf16(w.clip));
        const voices::ClipInfo info = voices::inspectClip(path, voices::QuietLevel);
        if (!info.playable() || info.peak < voices::QuietLevel)
            continue; // a pause clip
        l.peakDbfs = std::max(l.peakDbfs, dbfs(info.peak));
        const voices::Signal s = loadClip(path, voices::ClipRate);
        const double level = voices::speechLevelDb(s, voices::ClipRate);
        l.lowDb = std::min(l.lowDb, level);
        l.highDb = std::max(l.highDb, level);
        ++l.clips;
    }
    const QString type = QString::fromUtf16(lang.type);
    for (const Time t : benchTimes()) {
        const voices::Signal a = announcement(type, folder, t, voices::ClipRate);
        std::unique_ptr<ebur128_state, void (*)(ebur128_state *)> st(ebur128_init(1, voices::ClipRate, EBUR128_MODE_I),
                                                                     [](ebur128_state *p) { ebur128_destroy(&p); });
        double lufs = 0;
        if (a.empty() || ebur128_add_frames_float(st.get(), a.data(), a.size()) != EBUR128_SUCCESS ||
            ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
            continue;
        l.r128Low = std::min(l.r128Low, lufs);
        l.r128High = std::max(l.r128High, lufs);
    }
    return l;
}

// English the way nirp-voices made it before: espeak-ng's voice, at its own rate, silence trimmed, nothing else.
bool makeFormerEnglish(const QString &folder, QTextStream &err)
{
    voices::Language former = *voices::findLanguage(u"en"_s);
    former.engine = voices::Engine::EspeakNg;
    former.voice = "en";
    voices::Synth synth;
    if (!QDir().mkpath(folder) || !synth.use(former)) {
        err << synth.error() << Qt::endl;
        return false;
    }
    voices::Sound raw;
    for (const voices::Word &w : former.words) {
        QString error;
        voices::Samples clip;
        if (*w.text) {
            if (!synth.speak(QString::fromUtf16(w.text), raw))
                return false;
            clip = voices::toPcm16(voices::trimSilence(raw.samples, 200.0f / 32768, raw.rate * 5 / 1000));
        } else {
            clip.assign(size_t(raw.rate > 0 ? raw.rate : 22050) / 20, 0);
        }
        if (!voices::writeWav(QDir(folder).filePath(QString::fromUtf16(w.clip)), clip, raw.rate ? raw.rate : 22050,
                              &error)) {
            err << error << Qt::endl;
            return false;
        }
    }
    return true;
}

struct Score
{
    int free = 0;
    int grammar = 0;
};

Score intelligibility(const QString &folder, Recogniser &free, Recogniser &grammar, bool verbose, QTextStream &out)
{
    Score s;
    for (const Time t : benchTimes()) {
        const voices::Signal a = announcement(u"En"_s, folder, t, RecogniserRate);
        const QStringList want = expectedWords(t);
        const QStringList heardFree = free.hear(a);
        const QStringList heardGrammar = grammar.hear(a);
        s.free += heardFree == want;
        s.grammar += heardGrammar == want;
        if (verbose && (heardFree != want || heardGrammar != want))
            out << u"    %1:%2  want \"%3\"  heard \"%4\" / \"%5\""_s.arg(t.hour, 2, 10, QChar(u'0'))
                       .arg(t.minute, 2, 10, QChar(u'0'))
                       .arg(want.join(u' '), heardFree.join(u' '), heardGrammar.join(u' '))
                << Qt::endl;
    }
    return s;
}

QString percent(int n)
{
    return u"%1/%2 (%3 %)"_s.arg(n).arg(Times).arg(100.0 * n / Times, 0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const bool verbose = args.contains(u"-v"_s);
    const QStringList roots = QStringList(args).filter(QRegularExpression(u"^[^-]"_s));
    if (!QFileInfo(QString::fromLatin1(ModelDir) + u"/en-us/mdef"_s).isFile()) {
        err << u"missing pocketsphinx's model: apt-get install pocketsphinx-en-us"_s << Qt::endl;
        return 2;
    }

    QTemporaryDir tmp;
    const QString made = tmp.filePath(u"made"_s);
    QString sink;
    QTextStream quiet(&sink);
    const bool englishOnly = args.contains(u"-q"_s);
    const int madeRc =
        englishOnly ? voices::makeVoices(u"en"_s, QDir(made).filePath(u"English"_s), voices::Replace::Ours, quiet, err)
                    : voices::makeVoices(u"all"_s, made, voices::Replace::Ours, quiet, err);
    if (madeRc != voices::ExitOk)
        return 1;
    QString former = roots.isEmpty() ? QString() : roots.first();
    if (former.isEmpty() && !englishOnly) {
        former = tmp.filePath(u"former"_s);
        if (!makeFormerEnglish(QDir(former).filePath(u"English"_s), err))
            return 1;
    }

    Recogniser free(false);
    Recogniser grammar(true);
    if (!free.ps || !grammar.ps) {
        err << u"pocketsphinx could not start"_s << Qt::endl;
        return 1;
    }
    out << u"Intelligibility of English, %1 times of day, fully right (goal: no grammar >= 75 %, clock grammar "
           u">= 95 %)"_s.arg(Times)
        << Qt::endl;
    const QList<std::pair<QString, QString>> english{
        {u"before: espeak-ng en (%1)"_s.arg(roots.isEmpty() ? u"as made before"_s : former), former},
        {u"now: %1"_s.arg(voices::engineName(*voices::findLanguage(u"en"_s))), made}};
    for (const auto &[label, root] : english) {
        if (args.contains(u"-q"_s) && root == former)
            continue;
        out << u"  "_s << label << Qt::endl;
        const Score s = intelligibility(QDir(root).filePath(u"English"_s), free, grammar, verbose, out);
        out << u"    no grammar %1, clock grammar %2"_s.arg(percent(s.free), percent(s.grammar)) << Qt::endl;
    }

    if (args.contains(u"-q"_s))
        return 0;
    out << u"\nLoudness per language (goal: spread <= 2 dB, no peak above -1 dBFS)\n"
           u"  folder       clips  speech level low..high  spread  highest peak  R128 of the announcements"_s
        << Qt::endl;
    for (const auto &[label, root] : {std::pair{u"before"_s, former}, std::pair{u"now"_s, made}}) {
        out << u"  "_s << label << Qt::endl;
        for (const voices::Language &lang : voices::languages()) {
            const QString folder = QDir(root).filePath(QString::fromUtf16(lang.folder));
            if (!QFileInfo(folder).isDir())
                continue;
            const Loudness l = measure(lang, folder);
            out << u"  %1 %2  %3..%4 dB  %5 dB  %6 dBFS   %7..%8 LUFS (%9 LU)"_s
                       .arg(QString::fromUtf16(lang.folder), -11)
                       .arg(l.clips, 5)
                       .arg(l.lowDb, 6, 'f', 1)
                       .arg(l.highDb, 6, 'f', 1)
                       .arg(l.highDb - l.lowDb, 6, 'f', 1)
                       .arg(l.peakDbfs, 7, 'f', 2)
                       .arg(l.r128Low, 6, 'f', 1)
                       .arg(l.r128High, 6, 'f', 1)
                       .arg(l.r128High - l.r128Low, 0, 'f', 1)
                << Qt::endl;
        }
    }
    return 0;
}
