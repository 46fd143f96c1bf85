#pragma once

#include <QFont>

class QString;
class QWidget;

// The face, from `base` down, in which `text` fits `width` pixels: first narrower letters of the same height
// (down to two thirds of the width), then smaller sizes down to 6 points. `fits` tells whether it does.
QFont fittingFont(const QFont &base, const QString &text, int width, bool *fits = nullptr);

// Moves a window whose frame reaches past its screen's available area back inside it (as far as its size
// allows); a window that is inside stays where it is.
void keepInsideScreen(QWidget *window);
