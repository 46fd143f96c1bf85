#include "Synth.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

// espeak-ng hands synthesized audio to a plain callback; the clip being made is collected here.
Samples *g_sink = nullptr;

int collect(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0 && g_sink)
        g_sink->insert(g_sink->end(), wav, wav + count);
    return 0;
}

} // namespace

Synth::Synth()
{
    // DONT_EXIT: a missing data folder must come back as an error, not end the process.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        m_error = u"espeak-ng could not be initialised (is espeak-ng-data installed?)"_s;
        return;
    }
    m_rate = rate;
    espeak_SetSynthCallback(collect);
}

Synth::~Synth()
{
    if (m_rate > 0)
        espeak_Terminate();
}

bool Synth::setVoice(const char *name)
{
    if (espeak_SetVoiceByName(name) != EE_OK) {
        m_error = u"espeak-ng has no voice \"%1\""_s.arg(QString::fromLatin1(name));
        return false;
    }
    return true;
}

bool Synth::speak(const QString &text, Samples &out)
{
    out.clear();
    const QByteArray utf8 = text.toUtf8();
    g_sink = &out;
    const espeak_ERROR rc = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    g_sink = nullptr;
    if (rc != EE_OK) {
        m_error = u"espeak-ng failed on \"%1\""_s.arg(text);
        return false;
    }
    return true;
}

Samples trimSilence(const Samples &in, int threshold, int margin)
{
    auto loud = [threshold](std::int16_t s) { return std::abs(int(s)) >= threshold; };
    const auto first = std::find_if(in.begin(), in.end(), loud);
    if (first == in.end())
        return {};
    const auto last = std::find_if(in.rbegin(), in.rend(), loud).base(); // one past the last loud sample
    const auto begin = first - std::min<std::ptrdiff_t>(margin, first - in.begin());
    const auto end = last + std::min<std::ptrdiff_t>(margin, in.end() - last);
    return Samples(begin, end);
}

} // namespace voices
