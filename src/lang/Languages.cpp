/*
 * Keeps the Language menu, the editable combo and the Language Setting dialog in step with the
 * control-free data in m_slots. A choice from the menu or the combo ends in LangFolder and
 * languageChanged. The dialog is made on first need: until then its values live in the slot rows,
 * afterwards its controls are what the accessors read. Ticks and folders edited there reach the
 * menu, captions and combo on OK, while types count at once.
 */
#include "Languages.h"

#include "ComboText.h"
#include "MessageBoxes.h"
#include "NirpState.h"
#include "frmLanSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool validSlot(int index)
{
    return index >= 0 && index < SlotCount;
}

QStringList grammarTypeList()
{
    QStringList types;
    for (const char16_t *t : grammarTypes())
        types.append(QString::fromUtf16(t));
    return types;
}

void setSlotCommitted(QAction *item, bool enabled)
{
    // Enabled as well as visible, because mnuLangSet_Click reads isEnabled to learn which slots
    // are committed.
    item->setEnabled(enabled);
    item->setVisible(enabled);
}

} // namespace

Languages::Languages(NirpState &state, MessageBoxes &boxes, QMenu *mnuLanguage, QComboBox *cmbLanguage, QObject *parent)
    : QObject(parent), m_state(state), m_boxes(boxes), m_menu(mnuLanguage), m_combo(cmbLanguage)
{
    for (int i = 0; i < SlotCount; ++i) {
        const SlotConst &c = slotConst(i);
        QAction *item = m_menu->addAction(m_slots.caption(i));
        item->setObjectName(QString::fromUtf16(c.menuName));
        item->setCheckable(true);
        item->setChecked(i == 0);
        connect(item, &QAction::triggered, this, [this, i] { clickLanguageItem(i); });
        m_items[size_t(i)] = item;
    }
    m_menu->addSeparator()->setObjectName(u"mnuSeparation"_s);
    m_random = m_menu->addAction(m_slots.caption(-1));
    m_random->setObjectName(QString::fromUtf16(RandomMenuName));
    m_random->setCheckable(true);
    connect(m_random, &QAction::triggered, this, [this] { clickLanguageItem(-1); });

    // LangFolder is exactly what the user typed.
    makeEditableCombo(m_combo);
    connect(m_combo, &QComboBox::editTextChanged, this, [this] { cmbLanguage_Change(); });
    // Picking the line already shown changes no text, so activated is needed beside
    // editTextChanged.
    connect(m_combo, &QComboBox::activated, this, [this] { cmbLanguage_Click(); });
}

frmLanSet *Languages::dialog()
{
    if (m_dialog)
        return m_dialog;
    // Owned by the main window so that it stays above it and closes with it; hidden until opened.
    auto *d = new frmLanSet(m_combo->window());
    d->hide();
    for (int i = 0; i < SlotCount; ++i) {
        const LanguageSlots::DialogRow &row = *m_slots.row(i);
        d->chkLangSet[size_t(i)]->setChecked(row.checked);
        d->txtLanFolder[size_t(i)]->setText(row.folder);
        // Filled before the connection below is made, so the copy does not write itself back to
        // the row.
        d->Combo1[size_t(i)]->setEditText(row.type);
        // A type is in force from the moment it is edited, for speaking too.
        connect(d->Combo1[size_t(i)], &QComboBox::editTextChanged, this,
                [this, i](const QString &type) { m_slots.row(i)->type = type; });
    }
    connect(d->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(d->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(d->mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });
    // Must be set before fillTypeLists, which without a dialog would merely note the request
    // again.
    m_dialog = d;
    // Filling keeps each box's text and current line, so it may follow the texts.
    if (m_typesFilled)
        fillTypeLists();
    return d;
}

Languages::~Languages()
{
    delete m_dialog.data();
}

void Languages::HideAllLangMenus()
{
    // The Random item is not among these and keeps its state.
    for (int i : speakLookupOrder())
        m_items[size_t(i)]->setEnabled(false);
    for (int i : speakLookupOrder())
        m_items[size_t(i)]->setVisible(false);
}

void Languages::EnableLangSlot(int index, const QString &folder)
{
    if (!validSlot(index))
        return;
    m_slots.enable(index, folder);
    QAction *item = m_items[size_t(index)];
    setSlotCommitted(item, true);
    item->setText(folder);
    // Once the dialog exists slotDialogFolder reads its controls, so updating the slot's row alone
    // would leave the old folder in use.
    if (m_dialog) {
        m_dialog->chkLangSet[size_t(index)]->setChecked(true);
        m_dialog->txtLanFolder[size_t(index)]->setText(folder);
    }
    appendComboLine(folder);
}

void Languages::AddRandomEntry(const QString &text)
{
    m_slots.addRandomEntry(text);
    setSlotCommitted(m_random, true);
    m_random->setText(text);
    appendComboLine(text);
}

void Languages::fillTypeLists()
{
    // Remembered for dialog(), which fills the lists when it makes the boxes.
    if (!m_dialog) {
        m_typesFilled = true;
        return;
    }
    const QStringList types = grammarTypeList();
    for (QComboBox *box : m_dialog->Combo1)
        appendKeepingText(box, types);
}

void Languages::clickLanguageItem(int index)
{
    if (index != -1 && !validSlot(index))
        return;
    QAction *chosen = index == -1 ? m_random : m_items[size_t(index)];
    // Qt has already flipped the clicked item, so a click on the ticked one would leave it
    // unticked; setting each item by hand leaves exactly one ticked.
    for (QAction *item : m_items)
        item->setChecked(item == chosen);
    m_random->setChecked(m_random == chosen);
    // choose has stored LangFolder, and new combo text stores the same value again through
    // cmbLanguage_Change. languageChanged can thus come twice for one click; the emit below covers
    // the case where the text was already there.
    setComboText(m_slots.choose(index, m_state));
    Q_EMIT languageChanged();
}

void Languages::cmbLanguage_Change()
{
    // Runs on each edit of the text, so LangFolder also passes through half-typed names.
    m_state.LangFolder = m_combo->currentText();
    Q_EMIT languageChanged();
}

void Languages::cmbLanguage_Click()
{
    m_state.LangFolder = m_combo->currentText();
    Q_EMIT languageChanged();
}

void Languages::mnuLangSet_Click()
{
    dialog();
    // Opening brings back the committed ticks and the folders of enabled slots, which drops edits
    // left by Cancel. A disabled slot's folder box and all the types keep what was last in them.
    for (int i = 0; i < SlotCount; ++i) {
        const QAction *item = m_items[size_t(i)];
        const bool enabled = item->isEnabled();
        m_dialog->chkLangSet[size_t(i)]->setChecked(enabled);
        if (enabled)
            m_dialog->txtLanFolder[size_t(i)]->setText(item->text());
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void Languages::cmdOK_Click()
{
    dialog();
    int checked = 0;
    for (const QCheckBox *chk : m_dialog->chkLangSet)
        checked += chk->isChecked() ? 1 : 0;
    // An empty choice is not applied: after the warning slot 0 is ticked and Apply goes on,
    // leaving its folder and the Random line in the combo.
    if (checked == 0) {
        m_boxes.warning(m_dialog, QString(), u"選ばれている言語がありません"_s);
        m_dialog->chkLangSet[0]->setChecked(true);
    }

    QStringList lines;
    for (int i = 0; i < SlotCount; ++i) {
        QAction *item = m_items[size_t(i)];
        const QString folder = m_dialog->txtLanFolder[size_t(i)]->text();
        const bool on = m_dialog->chkLangSet[size_t(i)]->isChecked();
        setSlotCommitted(item, on);
        if (on)
            lines.append(folder);
        // Unticked slots also take the folder as item text and caption; what they lose is their
        // place in the menu and the combo.
        item->setText(folder);
        m_slots.setCaption(i, folder);
    }
    lines.append(QString::fromUtf16(RandomText));
    // Replaces the lines gathered by earlier enabling instead of adding to them.
    m_slots.setLines(lines);
    {
        // Clearing an editable box also clears its text, and LangFolder must come through Apply unchanged.
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        m_combo->addItems(lines);
        // Adding lines to an empty combo selects the first one; this deselects it while signals
        // are still blocked.
        m_combo->setCurrentIndex(-1);
    }
    // LangFolder stays even when its slot was just renamed or unticked, so the box may show a
    // folder that is no longer among its lines.
    setComboText(m_state.LangFolder);
    m_dialog->hide();
    Q_EMIT languageChanged();
}

void Languages::cmdCancel_Click()
{
    // Only hides; the next opening sets the ticks again from the menu.
    if (m_dialog)
        m_dialog->hide();
}

void Languages::mnuClose_Click()
{
    if (m_dialog)
        m_dialog->hide();
}

QAction *Languages::slotItem(int index) const
{
    return validSlot(index) ? m_items[size_t(index)] : nullptr;
}

int Languages::lookupSpeakSlot(const QString &folder) const
{
    return m_slots.lookupSpeakSlot(folder);
}

QString Languages::slotTypeText(int index) const
{
    if (!validSlot(index))
        return QString();
    // Either source gives the type in force, since edits in the box are copied to the row.
    return m_dialog ? m_dialog->Combo1[size_t(index)]->currentText() : m_slots.row(index)->type;
}

void Languages::setSlotTypeText(int index, const QString &type)
{
    if (!validSlot(index))
        return;
    if (m_dialog)
        m_dialog->Combo1[size_t(index)]->setEditText(type);
    else
        m_slots.row(index)->type = type;
}

QString Languages::slotDialogFolder(int index) const
{
    if (!validSlot(index))
        return QString();
    return m_dialog ? m_dialog->txtLanFolder[size_t(index)]->text() : m_slots.row(index)->folder;
}

void Languages::setSlotDialogFolder(int index, const QString &folder)
{
    if (!validSlot(index))
        return;
    // Unlike a type, a folder set in the dialog is not copied to the slot's row, so read it
    // through slotDialogFolder and not from the row.
    if (m_dialog)
        m_dialog->txtLanFolder[size_t(index)]->setText(folder);
    else
        m_slots.row(index)->folder = folder;
}

void Languages::setComboText(const QString &text)
{
    // Raises the change handler once, as typing does (Qt stays silent when the text is already there,
    // which the idempotent handler does not need).
    m_combo->setEditText(text);
}

void Languages::appendComboLine(const QString &line)
{
    // Adds to the visible combo alone; both callers have already put the same line into m_slots,
    // and the two lists must stay equal.
    appendKeepingText(m_combo, line);
}
