#pragma once

#include <QString>

#include <vector>

struct cst_voice_struct;

namespace voices {

struct Language;

// Mono samples, full scale at +-1.0, at `rate` frames per second.
struct Sound
{
    std::vector<float> samples;
    int rate = 0;
};

// The speech engines of the process. espeak-ng and flite keep global state and are not thread-safe: Synths are
// used from one thread. Each engine is started the first time a language needs it, so that a run that makes
// nothing starts none, and stays started for the rest of the process.
class Synth
{
public:
    Synth() = default;
    ~Synth();
    Synth(const Synth &) = delete;
    Synth &operator=(const Synth &) = delete;

    QString error() const { return m_error; }

    // Starts lang's engine if needed and selects its voice; false with error().
    bool use(const Language &lang);
    // What the voice chosen by use() says for text. For espeak-ng, text in [[ ]] is read as phoneme codes.
    // stretch slows flite's speech down (1.2: 20 % longer), pitch raises or lowers its voice (0.85: 15 % lower);
    // espeak-ng keeps its own pace and pitch.
    bool speak(const QString &text, Sound &out, double stretch = 1.0, double pitch = 1.0);
    // flite only: says carrier, in which "%1" stands for text, and keeps only the words of text, cut out at the
    // times flite gives them (from the start of their first sound to the end of their last) and faded over
    // CutFadeMs at both ends. The words keep the stress and pitch they have in the phrase.
    bool speakWithin(const QString &carrier, const QString &text, Sound &out, double stretch = 1.0, double pitch = 1.0);

private:
    // flite's voice at that duration stretch and pitch (1 is its own pace and pitch).
    cst_voice_struct *flite(double stretch, double pitch);

    bool startEspeak();
    bool startFlite();

    const Language *m_lang = nullptr;
    int m_espeakRate = 0;
    cst_voice_struct *m_slt = nullptr;
    QString m_error;
};

} // namespace voices
