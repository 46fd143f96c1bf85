#pragma once

#include <QFont>

class frmNirp;

// The Japanese design fonts, with the CJK fonts Debian ships as fallbacks.
QFont japaneseSerifFont(double points, bool bold, bool italic);
QFont japaneseSansFont(double points, bool bold);

// Colours, borders and fonts of the main window's controls.
void applyWindowLook(frmNirp &w);
