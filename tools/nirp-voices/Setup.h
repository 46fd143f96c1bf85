#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

namespace voices {

// The settings file of a first start, as the clock's own writer writes it: digital display, announcements every
// hour from 7 to 22, every language of listLanguages() enabled in its slot with its folder and type, English
// current, alarm off at 07:00.
QByteArray starterSettingsBytes();

// Prepares the clock's working folder dir: creates it, makes the missing or bad clips of every language's folder
// (good clips, the user's own recordings among them, are left alone) and writes the starter nirp01.ini when no
// file of that name exists. A complete folder is not written to at all. ExitOk, or ExitBad when anything
// could not be made or written (everything else is still done).
int setupFolder(const QString &dir, QTextStream &out, QTextStream &err);

} // namespace voices
