#include "Synth.h"

#include "Shape.h"
#include "WordTables.h"

#include <QStringList>

#include <espeak-ng/speak_lib.h>
#include <flite/flite.h>

extern "C" cst_voice *register_cmu_us_slt(const char *voxdir);

using namespace Qt::StringLiterals;

// libespeak-ng 1.51 opens a sound output in espeak_Initialize whatever output mode it is given: it connects to
// the sound server (and PulseAudio's client library creates ~/.config/pulse) only to close it unused, since in
// synchronous mode the samples come through the callback. This tool only writes files, so it answers the
// library's request for an output device with none. The definition in the program takes the place of
// libpcaudio's for every library of the process; espeak-ng handles a missing device and never uses it here.
extern "C" __attribute__((visibility("default"))) void *create_audio_device_object(const char *, const char *,
                                                                                   const char *)
{
    return nullptr;
}

namespace voices {

namespace {

// espeak-ng hands synthesized audio to a plain callback; the clip being made is collected here.
std::vector<float> *g_sink = nullptr;

int collect(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0 && g_sink) {
        for (int i = 0; i < count; ++i)
            g_sink->push_back(float(wav[i]) / 32768.0f);
    }
    return 0;
}

} // namespace

Synth::~Synth() = default;

bool Synth::startEspeak()
{
    // espeak-ng is started once per process and left running: started again after espeak_Terminate, it hangs in
    // its next espeak_Terminate. What it holds goes with the process.
    static const int rate = [] {
        // DONT_EXIT: a missing data folder must come back as an error, not end the process.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r > 0)
            espeak_SetSynthCallback(collect);
        return r;
    }();
    if (rate <= 0) {
        m_error = u"espeak-ng could not be initialised (is espeak-ng-data installed?)"_s;
        return false;
    }
    m_espeakRate = rate;
    return true;
}

bool Synth::startFlite()
{
    if (m_slt)
        return true;
    // Once per process, like espeak-ng.
    static cst_voice *const slt = [] {
        flite_init();
        return register_cmu_us_slt(nullptr);
    }();
    m_slt = slt;

    if (!m_slt) {
        m_error = u"flite could not load its cmu_us_slt voice"_s;
        return false;
    }
    return true;
}

bool Synth::use(const Language &lang)
{
    m_lang = nullptr;
    switch (lang.engine) {
    case Engine::Flite:
        // cmu_us_slt is the one flite voice of the tables; it is built into the library.
        if (!startFlite())
            return false;
        break;
    case Engine::EspeakNg:
        if (!startEspeak())
            return false;
        if (espeak_SetVoiceByName(lang.voice) != EE_OK) {
            m_error = u"espeak-ng has no voice \"%1\""_s.arg(QString::fromLatin1(lang.voice));
            return false;
        }
        break;
    }
    m_lang = &lang;
    return true;
}

cst_voice *Synth::flite(double stretch, double pitch)
{
    feat_set_float(m_slt->features, "duration_stretch", float(stretch));
    feat_set_float(m_slt->features, "f0_shift", float(pitch));
    return m_slt;
}

bool Synth::speak(const QString &text, Sound &out, double stretch, double pitch)
{
    out = Sound{};
    if (!m_lang) {
        m_error = u"no voice chosen"_s;
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    if (m_lang->engine == Engine::Flite) {
        cst_wave *w = flite_text_to_wave(utf8.constData(), flite(stretch, pitch));
        if (!w) {
            m_error = u"flite failed on \"%1\""_s.arg(text);
            return false;
        }
        out.rate = w->sample_rate;
        const int channels = w->num_channels > 0 ? w->num_channels : 1;
        out.samples.reserve(size_t(w->num_samples));
        for (int i = 0; i < w->num_samples; ++i)
            out.samples.push_back(float(w->samples[size_t(i) * size_t(channels)]) / 32768.0f);
        delete_wave(w);
        return true;
    }
    out.rate = m_espeakRate;
    g_sink = &out.samples;
    const espeak_ERROR rc = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    g_sink = nullptr;
    if (rc != EE_OK) {
        m_error = u"espeak-ng failed on \"%1\""_s.arg(text);
        return false;
    }
    return true;
}

bool Synth::speakWithin(const QString &carrier, const QString &text, Sound &out, double stretch, double pitch)
{
    out = Sound{};
    if (!m_lang || m_lang->engine != Engine::Flite) {
        m_error = u"only flite can cut a word out of a phrase"_s;
        return false;
    }
    const qsizetype at = carrier.indexOf(u"%1");
    if (at < 0) {
        m_error = u"the phrase \"%1\" has no place for a word"_s.arg(carrier);
        return false;
    }
    const qsizetype before = carrier.left(at).split(u' ', Qt::SkipEmptyParts).size();
    const qsizetype count = text.split(u' ', Qt::SkipEmptyParts).size();
    const QByteArray utf8 = QString(carrier).replace(u"%1"_s, text).toUtf8();
    cst_utterance *u = flite_synth_text(utf8.constData(), flite(stretch, pitch));
    if (!u) {
        m_error = u"flite failed on \"%1\""_s.arg(QString::fromUtf8(utf8));
        return false;
    }
    std::vector<const cst_item *> words;
    for (const cst_item *w = relation_head(utt_relation(u, "Word")); w; w = item_next(w))
        words.push_back(w);
    const cst_wave *w = utt_wave(u);
    if (!w || qsizetype(words.size()) < before + count) {
        delete_utterance(u);
        m_error = u"flite did not say \"%1\" as words of \"%2\""_s.arg(text, QString::fromUtf8(utf8));
        return false;
    }
    // A word starts where the sound before its first sound ends, and ends with its last sound.
    const float from = ffeature_float(words[size_t(before)], "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
    const float to =
        ffeature_float(words[size_t(before + count - 1)], "R:SylStructure.daughtern.daughtern.R:Segment.end");
    out.rate = w->sample_rate;
    const int channels = w->num_channels > 0 ? w->num_channels : 1;
    Signal all(size_t(w->num_samples));
    for (int i = 0; i < w->num_samples; ++i)
        all[size_t(i)] = float(w->samples[size_t(i) * size_t(channels)]) / 32768.0f;
    delete_utterance(u);
    out.samples = cutSpan(all, out.rate, from, to, CutFadeMs);
    return true;
}

} // namespace voices
