#pragma once

// Screen readers on Linux take an editable combo's text as its name, so "7" or "1hour" was all that a box said
// of itself. With this factory installed a combo's accessible name is its accessibleName (its text only when it
// has none) and its text is its value. Call once per application; later calls do nothing.
void installComboAccessibility();
