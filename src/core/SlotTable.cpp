/*
 * Holds the constant slot, search-order and grammar-type tables and hands them out by reference,
 * so callers share one read-only copy that lasts for the whole run. A slot number is a position in
 * the main table; the search order stores such numbers, and lookupSlot walks them, asking its
 * caller for each slot's current caption.
 */
#include "SlotTable.h"

namespace {

// Each row's first number must equal its position, since slotConst indexes by position. Rows
// restart in each group: slot 19 is group 3, row 1.
constexpr std::array<SlotConst, SlotCount> table{{
    {0, u"mnuProgramer", u"Programer", u"Prog", u"Programer", u"Ja", 1, 1},
    {1, u"mnuJapanese", u"Japanese", u"Japa", u"Japanese", u"Ja", 1, 2},
    {2, u"mnuEnglish", u"English", u"Engl", u"English", u"En", 1, 3},
    {3, u"mnuGerman", u"German", u"Germ", u"German", u"En", 1, 4},
    {4, u"mnuKorean", u"Korean", u"Kore", u"Korean", u"Ja", 1, 5},
    {5, u"mnuChinese", u"Chinese", u"Chin", u"Chinese", u"Ja", 1, 6},
    {6, u"mnuFrench", u"French", u"Fren", u"French", u"En", 1, 7},
    {7, u"mnuSpanish", u"Spanish", u"Span", u"Spanish", u"En", 1, 8},
    {8, u"mnuItalian", u"Italian", u"Ital", u"Italian", u"En", 1, 9},
    {9, u"mnuUser01", u"User01", u"Us01", u"", u"Ja", 2, 1},
    {10, u"mnuUser02", u"User02", u"Us02", u"", u"Ja", 2, 2},
    {11, u"mnuUser03", u"User03", u"Us03", u"", u"Th", 2, 3},
    {12, u"mnuUser04", u"User04", u"Us04", u"", u"Ja", 2, 4},
    {13, u"mnuUser05", u"User05", u"Us05", u"", u"Ja", 2, 5},
    {14, u"mnuUser06", u"User06", u"Us06", u"", u"Ja", 2, 6},
    {15, u"mnuUser07", u"User07", u"Us07", u"", u"Ja", 2, 7},
    {16, u"mnuUser08", u"User08", u"Us08", u"", u"Ja", 2, 8},
    {17, u"mnuUser09", u"User09", u"Us09", u"", u"Ja", 2, 9},
    {18, u"mnuUser10", u"User10", u"Us10", u"", u"Ja", 2, 10},
    {19, u"mnuUser11", u"User11", u"Us11", u"", u"En", 3, 1},
    {20, u"mnuUser12", u"User12", u"Us12", u"", u"En", 3, 2},
    {21, u"mnuUser13", u"User13", u"Us13", u"", u"En", 3, 3},
    {22, u"mnuUser14", u"User14", u"Us14", u"", u"En", 3, 4},
    {23, u"mnuUser15", u"User15", u"Us15", u"", u"En", 3, 5},
    {24, u"mnuUser16", u"User16", u"Us16", u"", u"En", 3, 6},
    {25, u"mnuUser17", u"User17", u"Us17", u"", u"En", 3, 7},
    {26, u"mnuUser18", u"User18", u"Us18", u"", u"En", 3, 8},
    {27, u"mnuUser19", u"User19", u"Us19", u"", u"En", 3, 9},
    {28, u"mnuUser20", u"User20", u"Us20", u"", u"En", 3, 10},
}};

// Must hold each slot number once: a slot left out could never be found, and a missing entry would
// become a second 0.
constexpr std::array<int, SlotCount> lookup{0,  1,  2,  4,  7,  8,  3,  5,  6,  9,  10, 11, 12, 13, 14,
                                            15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

constexpr std::array<const char16_t *, 11> types{u"Ja", u"En", u"Th", u"Da", u"It", u"Ge",
                                                 u"Ta", u"Sp", u"Fr", u"Ru", u"Ch"};

} // namespace

const std::array<SlotConst, SlotCount> &slotTable()
{
    return table;
}

const std::array<int, SlotCount> &speakLookupOrder()
{
    return lookup;
}

// Stops at the first match, so when two slots share a caption the one earlier in the search order
// wins. With the initial folders as captions, "Korean" matches on the fourth call and returns slot
// 4, not search position 3. An empty folder matches the first slot whose caption is empty.
int lookupSlot(const QString &folder, const std::function<QString(int slot)> &captionOf)
{
    for (int slot : lookup) {
        if (captionOf(slot) == folder)
            return slot;
    }
    return -1;
}

const std::array<const char16_t *, 11> &grammarTypes()
{
    return types;
}
