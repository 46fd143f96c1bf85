/*
 * Holds the language slots' captions, dialog rows and combo lines as plain data, with -1 standing
 * for the Random item in the caption calls. Other indexes outside the table change nothing and
 * read as a null string or pointer. The parts are not linked: setCaption leaves the combo lines
 * alone, so a caller changing both must also call setLines.
 */
#include "LanguageSlots.h"

#include "NirpState.h"

namespace {

bool validSlot(int index)
{
    return index >= 0 && index < SlotCount;
}

} // namespace

LanguageSlots::LanguageSlots() : m_randomCaption(QString::fromUtf16(RandomText))
{
    for (int i = 0; i < SlotCount; ++i) {
        const SlotConst &c = slotConst(i);
        // A caption starts as the slot's key, while the dialog row starts with its folder,
        // unticked.
        m_captions[size_t(i)] = QString::fromUtf16(c.key);
        m_rows[size_t(i)] = DialogRow{false, QString::fromUtf16(c.folder), QString::fromUtf16(c.type)};
    }
}

void LanguageSlots::enable(int index, const QString &folder)
{
    if (!validSlot(index))
        return;
    m_captions[size_t(index)] = folder;
    m_rows[size_t(index)].checked = true;
    m_rows[size_t(index)].folder = folder;
    // Appends without looking for duplicates, so enabling a slot twice gives two lines.
    m_lines.append(folder);
}

void LanguageSlots::addRandomEntry(const QString &text)
{
    m_randomCaption = text;
    m_lines.append(text);
}

QString LanguageSlots::choose(int index, NirpState &state) const
{
    if (index != -1 && !validSlot(index))
        return QString();
    state.LangFolder = caption(index);
    return state.LangFolder;
}

QString LanguageSlots::caption(int index) const
{
    if (index == -1)
        return m_randomCaption;
    return validSlot(index) ? m_captions[size_t(index)] : QString();
}

void LanguageSlots::setCaption(int index, const QString &caption)
{
    if (index == -1)
        m_randomCaption = caption;
    else if (validSlot(index))
        m_captions[size_t(index)] = caption;
}

int LanguageSlots::lookupSpeakSlot(const QString &folder) const
{
    return lookupSlot(folder, [this](int slot) { return m_captions[size_t(slot)]; });
}

LanguageSlots::DialogRow *LanguageSlots::row(int index)
{
    // Points into this object's own array, so it must not outlive the object.
    return validSlot(index) ? &m_rows[size_t(index)] : nullptr;
}

const LanguageSlots::DialogRow *LanguageSlots::row(int index) const
{
    return validSlot(index) ? &m_rows[size_t(index)] : nullptr;
}
