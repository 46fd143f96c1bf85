#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace voices {

using Samples = std::vector<std::int16_t>;

// The one espeak-ng engine of the process. espeak-ng keeps global state and is not thread-safe, so there
// is exactly one, used from one thread, initialised once and reused for every clip.
class Synth
{
public:
    Synth();
    ~Synth();
    Synth(const Synth &) = delete;
    Synth &operator=(const Synth &) = delete;

    bool ok() const { return m_rate > 0; }
    int sampleRate() const { return m_rate; }
    QString error() const { return m_error; }

    bool setVoice(const char *name);
    // Mono 16-bit samples at sampleRate(). Text in [[ ]] is read as espeak-ng phoneme codes.
    bool speak(const QString &text, Samples &out);

private:
    int m_rate = 0;
    QString m_error;
};

// Cuts leading and trailing silence (samples whose magnitude stays below threshold) down to margin
// samples on each side. All-quiet input becomes empty.
Samples trimSilence(const Samples &in, int threshold, int margin);

} // namespace voices
