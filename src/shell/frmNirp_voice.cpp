// Speech handlers of the main window: the "Time" button, the alarm panel's "Time", replay, the hidden
// "Open" button and the four voice tests.

#include "Announce.h"
#include "ClickLabel.h"
#include "ClipDevice.h"
#include "ClipFolderLister.h"
#include "ClipPath.h"
#include "Clock.h"
#include "FileDialog.h"
#include "Grammars.h"
#include "InputFence.h"
#include "Languages.h"
#include "MessageBoxes.h"
#include "PlayWav.h"
#include "RandomSource.h"
#include "SlotTable.h"
#include "SpeakTime.h"
#include "TimeText.h"
#include "Twips.h"
#include "frmLanSet.h"
#include "frmNirp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

void frmNirp::playClip(const QString &path)
{
    PlayWav(*m_services.device, path);
    // What was pressed while the clip played was pressed at a hidden button, or at one being spoken.
    m_inputFence->raise();
}

void frmNirp::startListingAhead()
{
    if (std::exchange(m_listingAhead, true))
        return;
    connect(m_languages.get(), &Languages::languageChanged, this, &frmNirp::listLanguageFoldersAhead);
    listLanguageFoldersAhead();
}

void frmNirp::listLanguageFoldersAhead()
{
    // Random speaks each announcement from any of its languages, so all of them are listed; otherwise only the
    // current language's folder, as a folder no announcement speaks from would be memory spent for nothing.
    QStringList folders{m_state.LangFolder};
    if (m_state.LangFolder == QStringView(RandomText)) {
        folders = m_languages->languageSlots().lines();
        folders.removeAll(QString::fromUtf16(RandomText));
    }
    m_folderLister->keepListed(folders);
}

void frmNirp::resolveRandomLanguage()
{
    ::resolveRandomLanguage(m_state, m_languages->languageSlots(), *m_services.random);
}

void frmNirp::lookupSlotType(NirpState &state) const
{
    ::lookupSlotType(state, m_languages->languageSlots());
}

void frmNirp::speakCurrentSlots()
{
    speakSlots(m_state, lblAMPM->text(), *m_services.device, [this](const QString &path) { playClip(path); });
}

void frmNirp::cmdNowTime_Click()
{
    // Hiding the focused button hands the focus on, to a text field whose blinking cursor would then wake the
    // idle clock twice a second; the button takes it back when it shows again.
    const bool hadFocus = cmdNowTime->hasFocus();
    cmdNowTime->hide();
    // Its clips take the plan the device holds, or drop it.
    m_strokePlannedAt = {};
    speakTimeNow(m_state, m_languages->languageSlots(), *m_services.clock, *m_services.random, *m_services.device,
                 lblAMPM->text(), [this](const QString &path) { playClip(path); });
    cmdNowTime->show();
    if (hadFocus)
        cmdNowTime->setFocus();
}

void frmNirp::cmdAlarmTime_Click()
{
    // The raw text of the box is spoken, confirmed or not. A text that is no time of day speaks nothing
    // and changes nothing.
    NirpState probe = m_state;
    const QString timeText = FormatTime12(probe, txtAlarmTime->text() + u":00"_s);
    if (timeText.size() != 11)
        return;

    const QString remembered = m_state.LangFolder;
    resolveRandomLanguage();
    cmdAlarmTime->hide();
    m_services.device->setWait(false);
    m_services.device->setNotify(true);
    m_state.TimeText = FormatTime12(m_state, txtAlarmTime->text() + u":00"_s);
    cutTimeText(m_state);
    fillPresetSlots(m_state);
    m_services.device->setNotify(true);
    lookupSlotType(m_state);
    // The half of the day for "Th" comes from the alarm time itself: the caption of lblAMPM still shows the
    // time of the last tick, which is not the time asked for. The test marker keeps its meaning.
    const QString caption = lblAMPM->text() == TestMarker ? TestMarker : m_state.TimeText.left(2);
    speakSlots(m_state, caption, *m_services.device, [this](const QString &path) { playClip(path); });
    m_state.LangFolder = remembered;
    cmdAlarmTime->show();
}

void frmNirp::cmdTest_Click()
{
    m_services.device->setNotify(true);
    mmctlWavFile_Done(0);
}

void frmNirp::mmctlWavFile_Done(int)
{
    const ClipFolderScope folders;
    m_services.device->prefetch({m_state.WavPath1, m_state.WavPath2, m_state.WavPath3});
    playClip(m_state.WavPath1);
    playClip(m_state.WavPath2);
    playClip(m_state.WavPath3);
}

void frmNirp::cmdOpen_Click()
{
    // Filter "WAV file(*.wav)|*.wav|すべて (*.*)|*.*|" with the second entry preselected.
    const QString chosen = m_services.files->getOpenFileName(this, {u"WAV file(*.wav)"_s, u"すべて (*.*)"_s}, 2);
    if (!chosen.isEmpty())
        m_services.device->setFileName(chosen);
}

void frmNirp::cmdStopTest_Click()
{
    cmdStopTest->hide();
}

void frmNirp::testStep(int k, bool minutes, bool interactive)
{
    // Steps 1 to 5 of one test step: format the test time, set the marker or the half of the day, show it.
    m_services.device->setWait(false);
    m_services.device->setNotify(true);
    const QString text = minutes ? u"00:%1:00"_s.arg(k, 2, 10, QChar(u'0')) : u"%1:00:00"_s.arg(k, 2, 10, QChar(u'0'));
    m_state.TimeText = FormatTime12(m_state, text);
    m_state.MinTens = minTensOf(m_state.TimeText);
    m_state.MinOnes = minOnesOf(m_state.TimeText);
    // The continuous minute test leaves HourText alone: no grammar reads it under the marker.
    if (!minutes || interactive)
        m_state.HourText = hourTextOf(m_state.TimeText);
    setAMPMCaption(minutes ? TestMarker : m_state.TimeText.left(2));
    if (!lblTime->isHidden()) {
        lblTime->setText(minutes ? m_state.TimeText.mid(6, 2) : m_state.TimeText.mid(3, 5));
    } else {
        DrawHands(m_state, m_face, m_state.TimeText);
        Picture1->setGeometryData(m_face);
    }
}

void frmNirp::testSpeak(bool minutes)
{
    // Steps 7 and 8: the preset slots, then the grammar of the language's slot.
    if (minutes)
        fillTestSlots(m_state);
    else
        fillPresetSlots(m_state);
    m_services.device->setNotify(true);
    lookupSlotType(m_state);
    speakCurrentSlots();
}

void frmNirp::continuousTestStep(bool minutes)
{
    m_state.SavedLangFolder = m_state.LangFolder;
    resolveRandomLanguage();
    testStep(m_state.TestCount, minutes, false);
    testSpeak(minutes);
    m_state.LangFolder = m_state.SavedLangFolder;
}

void frmNirp::TestHourStep()
{
    continuousTestStep(false);
}

void frmNirp::TestMinuteStep()
{
    continuousTestStep(true);
}

void frmNirp::startContinuousTest(qint16 limit)
{
    m_state.TestLimit = limit;
    cmdStopTest->show();
    cmdStopTest->move(0, twipsToPixels(960));
    m_state.TestCount = 0;
    tmrTest->setInterval(300);
    tmrTest->start();
    stopTick();
    cmdNowTime->hide();
}

void frmNirp::mnuHourCont_Click()
{
    startContinuousTest(24);
}

void frmNirp::mnuMinCont_Click()
{
    startContinuousTest(60);
}

void frmNirp::tmrTest_Timer()
{
    if (m_state.TestCount < m_state.TestLimit && !cmdStopTest->isHidden()) {
        if (m_state.TestLimit == 24)
            TestHourStep();
        else
            TestMinuteStep();
        ++m_state.TestCount;
        return;
    }
    cmdStopTest->hide();
    tmrTest->stop();
    Timer2->start();
    cmdNowTime->show();
}

void frmNirp::interactiveTest(bool minutes)
{
    m_state.SavedLangFolder = m_state.LangFolder;
    resolveRandomLanguage();
    stopTick();
    const int first = minutes ? 1 : 0;
    const int last = minutes ? 59 : 23;
    for (int k = first; k <= last; ++k) {
        cmdNowTime->hide();
        testStep(k, minutes, true);
        const MessageBoxes::Answer answer =
            m_services.boxes->question(this, minutes ? u"Test"_s : u"Time Test"_s, lblTime->text());
        m_state.TestAnswer = qint16(answer);
        if (answer == MessageBoxes::Yes)
            testSpeak(minutes);
        cmdNowTime->show();
        if (answer == MessageBoxes::Cancel)
            break;
    }
    m_state.LangFolder = m_state.SavedLangFolder;
    Timer2->start();
}

void frmNirp::mnuHour_Click()
{
    interactiveTest(false);
}

void frmNirp::mnuMin_Click()
{
    interactiveTest(true);
}
