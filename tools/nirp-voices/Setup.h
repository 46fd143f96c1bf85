#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

namespace voices {

// The settings file of a first start, as the clock's own writer writes it: digital display, announcements every
// hour from 7 to 22, every language of listLanguages() enabled in its slot with its folder and type, English
// current, alarm off at 07:00.
QByteArray starterSettingsBytes();

// Prepares the clock's working folder dir: creates it; in every language's folder makes the missing clips and
// remakes the clips nirp-voices made there that are bad or made differently by this version, as long as they are
// unchanged since; writes the starter nirp01.ini when no file of that name exists. Clips the user recorded or
// changed, and folders without a manifest, are never written to (their bad clips are reported). In a complete
// folder only the stamp (SetupStamp.h) is written: when every file it lists has been left alone long enough, else
// it is removed. ExitOk, or ExitBad when anything could not be made or written (everything else is still done);
// a stamp that cannot be written or removed is no failure.
int setupFolder(const QString &dir, QTextStream &out, QTextStream &err);

} // namespace voices
