#pragma once

#include <QString>
#include <span>

namespace voices {

// One clip of a voice folder and what the synthesizer says for it. An empty text is a deliberate short
// pause: the grammar plays the clip, but the language has no word there.
struct Word
{
    const char16_t *clip;
    const char16_t *text;
    // flite only: a phrase, with "%1" for text, that the words are said in and cut out of, so that they keep the
    // onset, stress and pitch they have in running speech. nullptr: text is said on its own.
    const char16_t *carrier = nullptr;
    // flite only: how much slower than its own pace the words are said (1.2: 20 % longer).
    double stretch = 1.0;
    // flite only: its pitch relative to the voice's own (0.85: 15 % lower).
    double pitch = 1.0;
};

// The speech engine that says a language's words.
enum class Engine
{
    Flite,    // libflite with its built-in voice cmu_us_slt
    EspeakNg, // libespeak-ng
};

// A language the tool can synthesize.
struct Language
{
    const char16_t *id;     // command-line name, "en"
    const char16_t *type;   // grammar type the folder is spoken with, "En"
    const char16_t *folder; // folder name the clock uses, "English"
    int slot;               // language slot it goes into in a starter settings file
    Engine engine;
    const char *voice; // the engine's voice name: "cmu_us_slt" for flite, an espeak-ng voice

    std::span<const Word> words;
};

std::span<const Language> languages();

// The language with that id ("en") or folder name ("English"), in any letter case; nullptr when none has it.
const Language *findLanguage(const QString &idOrName);

// The engine and voice as a manifest and the README name them: "flite cmu_us_slt", "espeak-ng da".
QString engineName(const Language &lang);

} // namespace voices
