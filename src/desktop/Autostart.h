#pragma once

#include <QByteArray>
#include <QString>

// Starting the clock at login: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart, as the XDG autostart rules say), which starts the
// clock program in its working folder. Nothing is written until the user asks for it.

// The entry's file name: the desktop file's name, so that the session knows it for the clock's.
inline constexpr char AutostartFileName[] = "io.github.nirp.Nirp.desktop";

// The entry's path in the file system's own bytes, from the values of XDG_CONFIG_HOME and HOME (a relative
// XDG_CONFIG_HOME counts as unset); empty when neither gives a place.
QByteArray autostartPath(const QByteArray &xdgConfigHome, const QByteArray &home);
// The same from this process's environment.
QByteArray autostartPath();

// The entry that starts `program` (an absolute path) in `folder`; `hidden` starts it hidden to its status icon.
// Empty, with the reason in `why`, when a path cannot be written in a desktop entry (not UTF-8, a control
// character).
QByteArray autostartEntry(const QByteArray &program, const QByteArray &folder, bool hidden, QString &why);

// Whether the entry at `path` exists and is not switched off (Hidden=true, X-GNOME-Autostart-enabled=false).
bool autostartOn(const QByteArray &path);

// Writes the entry (on) or removes it (off), making the folder when needed; an empty text, else the reason.
QString setAutostart(bool on, const QByteArray &path, const QByteArray &program, const QByteArray &folder,
                     bool hidden = false);

// Writes or removes the entry for this program in the current folder, at autostartPath(); as setAutostart.
QString setAutostartHere(bool on, bool hidden = false);

// The argument the entry adds for a start hidden to the status icon.
inline constexpr char StartHiddenArgument[] = "--hidden";
// Whether the program was started with it.
bool startsHidden(int argc, char **argv);

// `nirp --autostart on|off`: with those arguments, sets the entry for this program in the current folder and
// gives the exit status; otherwise -1 and nothing is done.
int autostartOption(int argc, char **argv);
