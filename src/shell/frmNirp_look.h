#pragma once

#include <QFont>

class QLabel;
class QWidget;
class frmNirp;

// The Japanese design fonts. Where the MS P fonts are not installed, IPA P Mincho and IPA P Gothic stand in:
// they were drawn to the same proportional metrics, have one regular face each as the MS P fonts do (bold and
// italic are synthesised from it), and load in a fraction of the time and memory of the CJK collections
// after them.
QFont japaneseSerifFont(double points, bool bold, bool italic);
QFont japaneseSansFont(double points, bool bold);

// Sets the label's face to the largest size up to maxPoints at which its text fits its width.
void shrinkToFit(QLabel *label, double maxPoints);

// The controls' small face, on the widget that holds them. Set before the controls are made, they take it
// from the start instead of being set up again for it.
void setControlFont(QWidget *client);

// Colours, borders and fonts of the main window's controls (the small face aside).
void applyWindowLook(frmNirp &w);
