#pragma once

#include <QFont>

class QLabel;
class frmNirp;

// The Japanese design fonts, with the CJK fonts Debian ships as fallbacks.
QFont japaneseSerifFont(double points, bool bold, bool italic);
QFont japaneseSansFont(double points, bool bold);

// Sets the label's face to the largest size up to maxPoints at which its text fits its width.
void shrinkToFit(QLabel *label, double maxPoints);

// Colours, borders and fonts of the main window's controls.
void applyWindowLook(frmNirp &w);
