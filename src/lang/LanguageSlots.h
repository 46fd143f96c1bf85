#pragma once

#include "SlotTable.h"

#include <QString>
#include <QStringList>
#include <array>

struct NirpState;

// What the speaking of the time reads of the language slots, held without any control: each slot's committed
// folder (the caption of its Language menu item), the Random item's caption, the lines of the language combo,
// and each slot's row of the Language Setting dialog while that dialog is not made. The main window's
// Languages keeps its controls and this in step; nirp-say, which has no controls, fills it from the settings
// file alone, through the same calls.
class LanguageSlots
{
public:
    LanguageSlots();

    // The committed part of enabling slot `index` with `folder`: the item's caption, the dialog row's check
    // and folder, and a new combo line. The type does not change.
    void enable(int index, const QString &folder);
    // The Random item captioned `text`, and a new combo line.
    void addRandomEntry(const QString &text);
    // Click on a Language menu item (0..28 a slot, -1 the Random item): LangFolder becomes its caption, which
    // is returned. A null string for any other index, and LangFolder stays.
    QString choose(int index, NirpState &state) const;

    // The caption of slot `index`'s item (-1: the Random item); empty for any other index.
    QString caption(int index) const;
    void setCaption(int index, const QString &caption);
    // The combo's lines, in order.
    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }

    // The first slot, in the speaking order, whose caption equals `folder` exactly; -1 when there is none.
    int lookupSpeakSlot(const QString &folder) const;

    struct DialogRow
    {
        bool checked = false;
        QString folder;
        QString type;
    };
    // What the dialog's controls hold while the dialog is not made; null for an index that is no slot.
    DialogRow *row(int index);
    const DialogRow *row(int index) const;

private:
    std::array<QString, SlotCount> m_captions;
    QString m_randomCaption;
    QStringList m_lines;
    std::array<DialogRow, SlotCount> m_rows{};
};
