#pragma once

#include "AnalogFace.h"
#include "AnnouncementCheck.h"
#include "IntervalTable.h"
#include "NirpState.h"
#include "SecondTimer.h"

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class ClickLabel;
class ClipFolderLister;
class Clock;
class ClipDevice;
class FileDialog;
class InputFence;
class Languages;
class MessageBoxes;
class RandomSource;

// The outside world the main window talks to. The window does not own these.
struct NirpServices
{
    Clock *clock = nullptr;
    RandomSource *random = nullptr;
    MessageBoxes *boxes = nullptr;
    FileDialog *files = nullptr;
    ClipDevice *device = nullptr;
};

// The clock's main window. It owns the state record and every control; each handler is named after its
// control and event and reads like the event it answers.
class frmNirp : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmNirp(const NirpServices &services, QWidget *parent = nullptr);
    ~frmNirp() override;

    // Start-up, before the window is first shown. The tick (Timer2) is started apart, by the start-up's
    // startTick() (src/app/Startup.h): the tests run the window without it.
    void Form_Load();

    // From now on, the folders of the current language (all of Random's when it is Random) are kept listed ahead
    // of the announcements, off the window thread, and listed anew when the language changes, or at a tick
    // after a folder changed.
    // The clock starts this once its window is on the screen; nirp-say, which speaks at once, does not.
    void startListingAhead();
    ClipFolderLister &folderLister() { return *m_folderLister; }

    NirpState &state() { return m_state; }
    Languages &languages() { return *m_languages; }

    // Controls, named as the clock's handlers know them.
    ClickLabel *lblAMPM = nullptr;
    ClickLabel *lblTime = nullptr;
    AnalogFace *Picture1 = nullptr;
    ClickLabel *lblAlarmTime = nullptr;
    QComboBox *cmbLanguage = nullptr;
    ClickLabel *lblLanguage = nullptr;
    QPushButton *cmdNowTime = nullptr;
    ClickLabel *lblTimeInterval = nullptr;
    QComboBox *cmbTimeInt = nullptr;
    ClickLabel *lblTimeSchedule = nullptr;
    std::array<QComboBox *, 2> Combo1{};
    QGroupBox *fraAlarmSet = nullptr;
    QLineEdit *txtAlarmTime = nullptr;
    QCheckBox *chkAlarmOn = nullptr;
    ClickLabel *Label1 = nullptr;
    QPushButton *cmdAlrmOK = nullptr;
    QPushButton *cmdAlarmCancel = nullptr;
    QPushButton *cmdAlarmTime = nullptr;
    QPushButton *cmdAlarmTest = nullptr;
    QPushButton *cmdAlarmStop = nullptr;
    QPushButton *cmdStopTest = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdOpen = nullptr;
    SecondTimer *Timer2 = nullptr;
    SecondTimer *tmrAlarmInt = nullptr;
    static constexpr int RingingPeriodMs = 1000;
    QTimer *tmrTest = nullptr;

    // Menus.
    QMenu *mnuFile = nullptr;
    QAction *mnuLangSet = nullptr;
    QAction *mnuSaveSet = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuEndSaveSet = nullptr;
    QAction *mnuEnd = nullptr;
    QMenu *mnuLanguage = nullptr;
    QMenu *mnuSetting = nullptr;
    QMenu *mnuTimeAnounce = nullptr;
    QAction *mnuNothing = nullptr;
    QAction *mnu0Min = nullptr;
    QAction *mnu1Min = nullptr;
    QAction *mnu2Min = nullptr;
    QAction *mnu5Min = nullptr;
    QAction *mnu10Min = nullptr;
    QAction *mnu15Min = nullptr;
    QAction *mnu30Min = nullptr;
    QMenu *mnuAlamSet = nullptr;
    QAction *mnuAlarmOn = nullptr;
    QAction *mnuAlarmTime = nullptr;
    QMenu *mnuTest = nullptr;
    QAction *mnuHour = nullptr;
    QAction *mnuHourCont = nullptr;
    QAction *mnuMin = nullptr;
    QAction *mnuMinCont = nullptr;
    QMenu *mnuType = nullptr;
    QAction *mnuAnalog = nullptr;
    QAction *mnuDigital = nullptr;

    const FaceGeometry &face() const { return m_face; }
    // The interval menu item a name (menu caption, combo text) stands for; mnuNothing for any other text.
    QAction *intervalItemNamed(const QString &name) const;

public Q_SLOTS:
    // Clock core.
    void Timer2_Timer();
    void ShowDateCaption();
    void mnuAnalog_Click();
    void mnuDigital_Click();
    void lblTime_Click() { mnuAnalog_Click(); }
    void Picture1_Click() { mnuDigital_Click(); }

    // Menus, About box and exit.
    void mnuInfo_Click();
    void mnuEnd_Click();
    void mnuEndSaveSet_Click();
    bool mnuSaveSet_Click();
    void mnuTimeAnounce_Click() {}
    void lblTimeInterval_Click() { mnuTimeAnounce_Click(); }

    // Speech.
    void cmdNowTime_Click();
    void cmdAlarmTime_Click();
    void cmdTest_Click();
    void mmctlWavFile_Done(int notifyCode);
    void cmdOpen_Click();
    void cmdStopTest_Click();
    void mnuHour_Click();
    void mnuMin_Click();
    void mnuHourCont_Click();
    void mnuMinCont_Click();
    void tmrTest_Timer();
    void TestHourStep();
    void TestMinuteStep();

    // Schedule and alarm.
    void intervalItem_Click(QAction *item);
    void cmbTimeInt_Change();
    void cmbTimeInt_Click() { cmbTimeInt_Change(); }
    void lblTimeSchedule_Click();
    void Combo1_Change(int index);
    void Combo1_Click(int index) { Combo1_Change(index); }
    void mnuAlarmTime_Click();
    void lblAlarmTime_Click() { mnuAlarmTime_Click(); }
    void cmdAlrmOK_Click();
    void cmdAlarmCancel_Click();
    void mnuAlarmOn_Click();
    void cmdAlarmTest_Click();
    void tmrAlarmInt_Timer();
    void cmdAlarmStop_Click();

Q_SIGNALS:
    // The program is to end now (the application quits on it).
    void programEnded();
    // The alarm has started ringing (true) or has ended (false). The window asks the desktop for the user's
    // attention meanwhile (an urgency hint: a blinking task bar entry).
    void attentionWanted(bool on);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void setAMPMCaption(const QString &caption);
    void buildMenus();
    void connectHandlers();
    void playClip(const QString &path);
    void speakCurrentSlots();
    void testStep(int k, bool minutes, bool interactive);
    void testSpeak(bool minutes);
    void continuousTestStep(bool minutes);
    void startContinuousTest(qint16 limit);
    void interactiveTest(bool minutes);
    void listLanguageFoldersAhead();
    void lookupSlotType(NirpState &state) const;
    // The two checks of the tick as they would decide for `state` and the tick text made from it.
    bool announcementDueFor(const NirpState &state, const QString &tickText, int minute) const;
    bool alarmDueFor(const NirpState &state, const QString &tickText) const;
    // The announcement check once a minute, for the tick at `time` of the day `dayAhead` days from today.
    bool announcementDueOnce(AnnouncedMinute &record, const NirpState &state, const QString &tickText,
                             const QTime &time, int dayAhead) const;
    void announcementCheck(const QString &tickText);
    void alarmCheck(const QString &tickText);
    // Tells the clip device when the tick SoundNoticeSeconds from now will announce or start the alarm.
    void expectSoundAhead(const QTime &now);
    static constexpr int SoundNoticeSeconds = 3;
    // Hands the clip device the clips the tick at the next second boundary will announce, with that
    // boundary's moment, so that the device can have the first clip's sound begin on it; when that tick will
    // not announce, drops what was handed over before.
    void planStroke(const QTime &now);
    // The same for the moment `then`, a second boundary: the announcement of the tick there or, with
    // `ringingStep`, of the ringing's step set for it. The clips handed over; nothing, and the device left
    // alone, for the ringing's step when not asked for it, and while a plan for an earlier moment still waits
    // for its announcement.
    QStringList planStrokeAt(const QDateTime &then, bool ringingStep = false);
    static constexpr int StrokeCheckAheadMs = 250;
    // How long after its moment a plan may still be taken (the device lets it go then).
    static constexpr int StrokeTakenWithinMs = 500;
    // Stops Timer2 (the alarm panel, the voice tests), and drops what was planned for its next boundary.
    void stopTick();
    // Sets the ringing's next step for the second boundary `at`, and plans its announcement there as soon as
    // the caller has returned; an invalid `at`: the step comes at once.
    void setRingingStepAt(const QDateTime &at);
    // The interval items' members in the interval table's order, so that a table index is an item.
    static const std::array<QAction * frmNirp::*, IntervalCount> &intervalMembers();
    std::array<QAction *, IntervalCount> intervalMenuItems() const;
    // For the length of one announcement or test step: "Random" becomes a language drawn from the combo.
    void resolveRandomLanguage();
    void startClipDevice();
    void loadSettingsFile();
    void readHourWindow();
    void askForAttention(bool on);

    NirpState m_state;
    AnnouncedMinute m_announcedMinute;
    AnnouncedMinute m_alarmStopped; // the minute in which the ringing was last stopped
    QDateTime m_strokePlannedAt;    // the moment of the announcement whose clips the device holds; invalid for none
    // The second boundary the ringing's next step is set for; invalid while none is (not ringing, or the next
    // step comes at once because the announcement before outlasted its period).
    QDateTime m_ringingStepAt;
    NirpServices m_services;
    std::unique_ptr<Languages> m_languages;
    FaceGeometry m_face;
    std::unique_ptr<InputFence> m_inputFence;
    std::unique_ptr<ClipFolderLister> m_folderLister;
    bool m_listingAhead = false;
};
