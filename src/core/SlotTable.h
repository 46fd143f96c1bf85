#pragma once

#include <QString>
#include <array>
#include <functional>

// The fixed constants of the 29 language slots.
struct SlotConst
{
    int index;
    const char16_t *menuName; // the menu item's object name, "mnuProgramer"
    const char16_t *key;      // menu item name without "mnu"; names the slot in the settings file
    const char16_t *tag;      // 4 letters: the dialog check box caption and the settings entry stem
    const char16_t *folder;   // initial folder (empty for the user slots)
    const char16_t *type;     // initial grammar type
    int group;                // dialog group 1..3
    int row;                  // dialog row from 1
};

inline constexpr int SlotCount = 29;

const std::array<SlotConst, SlotCount> &slotTable();
inline const SlotConst &slotConst(int index)
{
    return slotTable()[size_t(index)];
}

// Slot indices in the order in which an announcement compares captions with the language folder:
// Programer, Japanese, English, Korean, Spanish, Italian, German, Chinese, French, User01..User20.
const std::array<int, SlotCount> &speakLookupOrder();

// The slot whose folder caption equals folder (exact, case-sensitive), searched in speakLookupOrder();
// -1 when none matches. captionOf(i) gives the caption of slot i's language menu item.
int lookupSlot(const QString &folder, const std::function<QString(int slot)> &captionOf);

// The eleven grammar types, in the order the type boxes list them.
const std::array<const char16_t *, 11> &grammarTypes();

// The Random entry: no slot, always the last language.
inline constexpr char16_t RandomText[] = u"Random";
inline constexpr char16_t RandomKey[] = u"User00";
inline constexpr char16_t RandomMenuName[] = u"mnuUser00";
