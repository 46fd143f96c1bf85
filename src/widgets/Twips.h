#pragma once

#include <QRect>

// Window layouts are given in twips, 1440 to the inch; they become pixels through the screen's logical DPI.
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipsRect(int left, int top, int width, int height);
QRect twipsRect(const QRect &twips);
