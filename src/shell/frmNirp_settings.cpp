// The settings file seen from the main window: the reader replays operations on the window's controls, the
// writer reads them back.

#include "Alarm.h"
#include "ClickLabel.h"
#include "ClipDevice.h"
#include "Languages.h"
#include "MessageBoxes.h"
#include "SafeSave.h"
#include "SettingsFile.h"
#include "frmLanSet.h"
#include "frmNirp.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Lets the settings reader and writer work on the main window through the SettingsHost interface.
// The overrides that change something mostly call the window's own click handlers or its language
// menu, so a loaded setting takes the same path as a user's click; the const ones read widgets and
// state back for saving. Loading and saving each build a short-lived adapter around the window,
// which holds no settings of its own.
class WindowSettings final : public SettingsHost
{
public:
    explicit WindowSettings(frmNirp &w) : m_w(w) {}

    void mnuDigital_Click() override { m_w.mnuDigital_Click(); }
    void mnuAnalog_Click() override { m_w.mnuAnalog_Click(); }
    void clickIntervalItem(const QString &name) override { m_w.intervalItem_Click(m_w.intervalItemNamed(name)); }
    void setTimeScheduleCaption(const QString &caption) override { m_w.lblTimeSchedule->setText(caption); }
    void lblTimeSchedule_Click() override { m_w.lblTimeSchedule_Click(); }
    void setHourBoxText(int index, const QString &text) override
    {
        // The index goes unchecked into Combo1, so the caller must pass one that exists.
        QComboBox *box = m_w.Combo1[size_t(index)];
        // Setting the same text raises no change; the hour is still taken from it, as the reader expects.
        if (box->currentText() == text)
            m_w.Combo1_Change(index);
        else
            box->setEditText(text);
    }
    void EnableLangSlot(int slot, const QString &folder) override { m_w.languages().EnableLangSlot(slot, folder); }
    void setSlotTypeText(int slot, const QString &type) override { m_w.languages().setSlotTypeText(slot, type); }
    void setSlotDialogFolder(int slot, const QString &folder) override
    {
        m_w.languages().setSlotDialogFolder(slot, folder);
    }
    void clickLanguageItem(int slot) override { m_w.languages().clickLanguageItem(slot); }
    void mnuAlarmOn_Click() override { m_w.mnuAlarmOn_Click(); }
    void applyAlarmTimeEntry(const QString &value) override
    {
        // The time is normalised once, before it is stored, so that state, label and text box
        // agree. The label changes only if the alarm item is already checked at this point.
        NirpState &s = m_w.state();
        s.AlarmTime = normaliseAlarmTime(value);
        if (m_w.mnuAlarmOn->isChecked())
            m_w.lblAlarmTime->setText(alarmLabelCaption(true, s.AlarmTime));
        m_w.txtAlarmTime->setText(s.AlarmTime);
    }

    // isHidden() reports only an explicit hide, so the answer holds even while the window itself
    // is not on screen; isVisible() would then be false.
    bool digitalShown() const override { return !m_w.lblTime->isHidden(); }
    QString timeScheduleCaption() const override { return m_w.lblTimeSchedule->text(); }
    QString hourBoxText(int index) const override { return m_w.Combo1[size_t(index)]->currentText(); }
    bool intervalItemChecked(const QString &name) const override
    {
        // A null result, or an item whose caption differs from the name, counts as unchecked.
        QAction *item = m_w.intervalItemNamed(name);
        return item && item->text() == name && item->isChecked();
    }
    bool slotItemEnabled(int slot) const override { return m_w.languages().slotItem(slot)->isEnabled(); }
    QString slotItemCaption(int slot) const override { return m_w.languages().slotItem(slot)->text(); }
    QString randomItemCaption() const override { return m_w.languages().randomItem()->text(); }
    QString slotTypeText(int slot) const override { return m_w.languages().slotTypeText(slot); }
    QString slotDialogFolder(int slot) const override { return m_w.languages().slotDialogFolder(slot); }
    // This can be the "Random" entry instead of a folder. The alarm announcement and the voice
    // tests restore it once they have spoken.
    QString langFolder() const override { return m_w.state().LangFolder; }
    bool alarmOnChecked() const override { return m_w.mnuAlarmOn->isChecked(); }
    // Normalised again here, so the file gets that form whichever code last set AlarmTime.
    QString alarmTimeForFile() const override { return normaliseAlarmTime(m_w.state().AlarmTime); }

private:
    // Not owned; the window must outlive the adapter.
    frmNirp &m_w;
};

} // namespace

void frmNirp::startClipDevice()
{
    m_services.device->setNotify(true);
}

void frmNirp::loadSettingsFile()
{
    WindowSettings host(*this);
    loadSettingsAtStart(host);
}

// Returns false if saving failed, after the user has been shown the reason.
bool frmNirp::mnuSaveSet_Click()
{
    WindowSettings host(*this);
    const SaveResult r = SaveSettings(host);
    if (!r.ok)
        m_services.boxes->warning(this, u"Nirp"_s, r.reason);
    return r.ok;
}
