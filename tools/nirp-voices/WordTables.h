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
};

// A language the tool can synthesize.
struct Language
{
    const char16_t *id;     // command-line name, "en"
    const char16_t *type;   // grammar type the folder is spoken with, "En"
    const char16_t *folder; // folder name the clock uses, "English"
    int slot;               // language slot it goes into in a starter settings file
    const char *voice;      // espeak-ng voice name
    std::span<const Word> words;
};

std::span<const Language> languages();

// nullptr when no language has that id.
const Language *findLanguage(const QString &id);

} // namespace voices
