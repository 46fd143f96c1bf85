#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

// How the desktop knows the clock: the name the desktop entry is installed under (also the Wayland app id),
// which ties the window to its launcher in task bars, and the window icon.
inline constexpr char16_t DesktopFileName[] = u"io.github.nirp.Nirp";
// The icon's name in the icon theme (installed as hicolor/scalable/apps/nirp.svg).
inline constexpr char16_t IconName[] = u"nirp";
// The same picture built into the program, for when no theme has it (a build that is not installed).
inline constexpr char16_t BuiltInIconPath[] = u":/nirp/nirp.svg";

// The theme's icon, else the built-in one.
QIcon nirpIcon();

// Application name and version, and the desktop file name; call once, after the application object exists
// and before any window is shown.
void setUpAppIdentity();

// Gives the application its window icon (nirpIcon) just after `window` has been painted for the first time.
// Looking the icon up in the theme and drawing it take longer than building the window; done later, they no
// longer hold back its first frame.
// `then`, when given, is called after that, for more start-up work that must not hold the first frame back.
void setIconAfterFirstFrame(QWidget *window, std::function<void()> then = {});
