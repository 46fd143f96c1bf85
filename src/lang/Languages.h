#pragma once

#include "LanguageSlots.h"
#include "SlotTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class MessageBoxes;
class QAction;
class QComboBox;
class QMenu;
class frmLanSet;
struct NirpState;

// The language slots, the choice of the current language and the Language Setting dialog.
//
// Each slot has three separate copies, all held by controls and read back from them:
//  - committed: the slot's Language menu item (enabled and visible together, caption = folder);
//  - dialog: the dialog's check box and folder box, committed by O.K.;
//  - type: the dialog's type box alone, in force from the moment it is edited.
// The menu items are created here in the main window's Language menu; the language combo belongs to the
// main window and is configured here (editable, typing never adds lines, no completion).
//
// The dialog, 29 rows of controls, is made when it is first needed (opened, or asked for by dialog()), not at
// start-up: until then the values its controls would hold are kept here and given to them when it is made.
// What speaking reads (captions, the combo's lines, the types) is also kept without controls, in languageSlots(), in
// step with the controls.
class Languages : public QObject
{
    Q_OBJECT
public:
    Languages(NirpState &state, MessageBoxes &boxes, QMenu *mnuLanguage, QComboBox *cmbLanguage,
              QObject *parent = nullptr);
    ~Languages() override;

    // Start-up: disables, then hides, the 29 slot items; Random, captions, marks, dialog and combo stay.
    void HideAllLangMenus();
    // Start-up: enables and shows slot index's item captioned folder, checks its dialog box, fills its
    // folder box and appends folder to the combo's list. The combo's text and LangFolder do not change.
    void EnableLangSlot(int index, const QString &folder);
    // Start-up: enables and shows the Random item captioned text and appends text to the combo's list.
    void AddRandomEntry(const QString &text);
    // Start-up: appends the eleven grammar types to every type box; the boxes' texts do not change.
    void fillTypeLists();

    // Click on a Language menu item; index 0..28 is a slot, -1 is the Random item mnuUser00.
    // The item alone gets the mark (hidden items included), LangFolder and the combo text become its caption.
    void clickLanguageItem(int index);
    // Change (edit text) and Click (a list line picked) of cmbLanguage: LangFolder = the combo's text.
    void cmbLanguage_Change();
    void cmbLanguage_Click();

    // Open: copy the committed state of enabled slots into the dialog, then show it modeless.
    void mnuLangSet_Click();
    // Apply: commit check boxes and folder boxes to the menu and the combo's list, then hide the dialog.
    void cmdOK_Click();
    // Cancel and Close: hide the dialog; pending edits stay in its controls.
    void cmdCancel_Click();
    void mnuClose_Click();

    // Readers for speaking and saving.
    QAction *slotItem(int index) const;
    QAction *randomItem() const { return m_random; }
    // The first slot, in the speaking order, whose item caption equals folder exactly, enabled or not;
    // -1 when there is none. The Random item takes no part.
    int lookupSpeakSlot(const QString &folder) const;
    QString slotTypeText(int index) const;
    void setSlotTypeText(int index, const QString &type);
    QString slotDialogFolder(int index) const;
    void setSlotDialogFolder(int index, const QString &folder);
    // The committed captions, the combo's lines and the types as speaking reads them.
    const LanguageSlots &languageSlots() const { return m_slots; }
    // The dialog, made now if it has not been yet.
    frmLanSet *dialog();
    bool dialogMade() const { return m_dialog != nullptr; }

Q_SIGNALS:
    // LangFolder or the combo's list may have changed: a language item clicked, the combo edited or picked from,
    // the dialog applied.
    void languageChanged();

private:
    void setComboText(const QString &text);
    void appendComboLine(const QString &line);

    NirpState &m_state;
    MessageBoxes &m_boxes;
    QMenu *m_menu;
    QComboBox *m_combo;
    std::array<QAction *, SlotCount> m_items{};
    QAction *m_random = nullptr;
    QPointer<frmLanSet> m_dialog;
    LanguageSlots m_slots;
    bool m_typesFilled = false;
};
