// Schedule and alarm handlers of the main window: the interval choice, the hour window, the alarm panel,
// the alarm switch, the alarm check and the ringing.

#include "Alarm.h"
#include "Announce.h"
#include "AnnouncementCheck.h"
#include "ClickLabel.h"
#include "ClipDevice.h"
#include "Clock.h"
#include "Grammars.h"
#include "HourWindow.h"
#include "IntervalTable.h"
#include "Languages.h"
#include "SlotTable.h"
#include "SpeakTime.h"
#include "TimeText.h"
#include "frmLanSet.h"
#include "frmNirp.h"
#include "frmNirp_look.h"

#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

// Keeps the window state, the controls and the menu ticks in step for the announcement interval,
// the hour window and the alarm, and decides whether a tick speaks or rings. The handlers store
// their results in m_state, but the checks also read live controls: the schedule caption, the
// alarm menu tick and the alarm text box. Opening the alarm panel stops the tick timer, and OK or
// Cancel starts it again. Ringing runs on its own timer, which announces the time until its count
// ends or it is stopped.
const std::array<QAction * frmNirp::*, IntervalCount> &frmNirp::intervalMembers()
{
    // A list shorter than IntervalCount would still compile, leaving null member pointers for
    // intervalMenuItems to dereference.
    static constexpr std::array<QAction * frmNirp::*, IntervalCount> members{
        &frmNirp::mnuNothing, &frmNirp::mnu0Min,  &frmNirp::mnu1Min,  &frmNirp::mnu2Min,
        &frmNirp::mnu5Min,    &frmNirp::mnu10Min, &frmNirp::mnu15Min, &frmNirp::mnu30Min};
    return members;
}

std::array<QAction *, IntervalCount> frmNirp::intervalMenuItems() const
{
    std::array<QAction *, IntervalCount> items{};
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = this->*intervalMembers()[i];
    return items;
}

QAction *frmNirp::intervalItemNamed(const QString &name) const
{
    // The index is used unchecked, so the lookup has to give a valid table index even for unknown
    // text.
    return intervalMenuItems()[size_t(intervalIndexForComboText(name))];
}

void frmNirp::intervalItem_Click(QAction *item)
{
    // The item is recognised by its objectName, not its pointer or caption; a null item or an
    // unknown name changes nothing.
    const int index = item ? intervalIndexForMenuName(item->objectName()) : -1;
    if (index < 0)
        return;
    const auto items = intervalMenuItems();
    const IntervalOperation op = intervalOperation(index);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(int(i) == op.checkedIndex);
    m_state.IntervalMin = op.intervalMin;
    lblTimeInterval->setText(op.labelText);
    shrinkToFit(lblTimeInterval, 8);
    // Raises the combo's change when the text differs; that nested run finds the name already in place.
    cmbTimeInt->setEditText(op.comboText);
}

void frmNirp::cmbTimeInt_Change()
{
    intervalItem_Click(intervalItemNamed(cmbTimeInt->currentText()));
}

void frmNirp::lblTimeSchedule_Click()
{
    // The caption itself holds the schedule's on/off state: it is toggled from its own text, and
    // announcementDueFor reads it again.
    const ScheduleToggle t = toggledSchedule(lblTimeSchedule->text());
    lblTimeSchedule->setText(t.caption);
    for (QComboBox *c : Combo1)
        c->setHidden(!t.hourBoxesShown);
}

void frmNirp::Combo1_Change(int index)
{
    QComboBox *box = Combo1[size_t(index)];
    const HourBoxChange change = hourBoxChange(box->currentText());
    if (change.correctedText)
        box->setEditText(*change.correctedText); // the nested change stores the hour
    else if (index == 0)
        m_state.SchedStart = change.hour;
    else
        m_state.SchedEnd = change.hour;
}

void frmNirp::readHourWindow()
{
    m_state.SchedStart = hourBoxValue(Combo1[0]->currentText());
    m_state.SchedEnd = hourBoxValue(Combo1[1]->currentText());
}

bool frmNirp::announcementDueFor(const NirpState &state, const QString &tickText, int minute) const
{
    return announcementDue(state.IntervalMin, tickText, minute, state.Hour24, lblTimeSchedule->text(), state.SchedStart,
                           state.SchedEnd);
}

bool frmNirp::alarmDueFor(const NirpState &state, const QString &tickText) const
{
    return alarmDue(mnuAlarmOn->isChecked(), state.Hour24, tickText, txtAlarmTime->text());
}

bool frmNirp::announcementDueOnce(AnnouncedMinute &record, const NirpState &state, const QString &tickText,
                                  const QTime &time, int dayAhead) const
{
    forgetOtherMinute(record, time);
    // The date is read only for a tick that would announce.
    return announcementDueFor(state, tickText, time.minute()) &&
           takeMinute(record, m_services.clock->currentDate().addDays(dayAhead), time);
}

void frmNirp::announcementCheck(const QString &tickText)
{
    if (announcementDueOnce(m_announcedMinute, m_state, tickText, m_services.clock->currentTime(), 0))
        cmdNowTime_Click();
}

void frmNirp::expectSoundAhead(const QTime &now)
{
    // The tick's two checks, run on a copy of the state for the tick a few seconds ahead.
    NirpState ahead = m_state;
    AnnouncedMinute announced = m_announcedMinute;
    const QTime then = now.addSecs(SoundNoticeSeconds);
    const QString tick = FormatTime12(ahead, clockText(then));
    const int dayAhead = then < now ? 1 : 0;
    if (announcementDueOnce(announced, ahead, tick, then, dayAhead) ||
        (alarmDueFor(ahead, tick) && !m_alarmStopped.holds(m_services.clock->currentDate().addDays(dayAhead), then)))
        m_services.device->expectSoon();
}

void frmNirp::planStroke(const QTime &now)
{
    const QTime then = QTime(now.hour(), now.minute(), now.second()).addSecs(1);
    const QDateTime moment(m_services.clock->currentDate().addDays(then < now ? 1 : 0), then);
    if (planStrokeAt(moment).isEmpty())
        return;
    // Looked at once more shortly before the boundary, before any of the plan's sound has gone to the output:
    // a schedule or language changed within the second drops it there.
    const qint64 checkIn = m_services.clock->now().msecsTo(moment) - StrokeCheckAheadMs;
    if (checkIn > 0) {
        QTimer::singleShot(int(checkIn), Qt::PreciseTimer, this, [this, now, moment] {
            if (m_strokePlannedAt == moment && m_services.clock->currentTime().second() == now.second())
                planStrokeAt(moment);
        });
    }
}

QStringList frmNirp::planStrokeAt(const QDateTime &then, bool ringingStep)
{
    // The tick's announcement check, run on a copy of the state for the boundary, and the announcement as
    // cmdNowTime_Click will make it there, for the tick or for the ringing's step.
    NirpState ahead = m_state;
    AnnouncedMinute announced = m_announcedMinute;
    const QString tick = FormatTime12(ahead, clockText(then.time()));
    const int dayAhead = int(m_services.clock->currentDate().daysTo(then.date()));
    QStringList paths;
    const bool due =
        (ringingStep && m_ringingStepAt == then) || announcementDueOnce(announced, ahead, tick, then.time(), dayAhead);
    // A random language is drawn by the announcement itself.
    if (due && ahead.LangFolder != QStringView(RandomText)) {
        setAnnouncedTime(ahead, m_languages->languageSlots(), tick);
        SpeakByType(
            ahead, tick.left(2), [](const QString &) {}, [&paths](const QStringList &clips) { paths = clips; });
    }
    if (paths.isEmpty()) {
        // The ringing plans its own step, once the announcement before has played out.
        if (m_ringingStepAt == then)
            return paths;
        // The moment of a plan not yet taken has just passed: its announcement (the ringing's step, due at the
        // same boundary as this tick) is still to come, and would find it dropped.
        if (m_strokePlannedAt.isValid() && m_strokePlannedAt < then &&
            m_services.clock->now() < m_strokePlannedAt.addMSecs(StrokeTakenWithinMs))
            return paths;
    }
    m_services.device->expectAt(then, paths);
    m_strokePlannedAt = paths.isEmpty() ? QDateTime() : then;
    return paths;
}

void frmNirp::stopTick()
{
    Timer2->stop();
    // No tick comes at the boundary to take what was planned for it; the ringing's step still comes to its own.
    if (m_strokePlannedAt.isValid() && m_strokePlannedAt == m_ringingStepAt)
        return;
    m_services.device->expectAt({}, {});
    m_strokePlannedAt = {};
}

void frmNirp::setRingingStepAt(const QDateTime &at)
{
    m_ringingStepAt = at;
    if (!at.isValid())
        return;
    // Planned once the handler that sets it has returned: the tick that starts the ringing may still announce,
    // and its announcement would drop the plan. The output still plays the end of the announcement before, and
    // goes on playing up to the step, so that the device places it by the pace of the output's calls; an output
    // left to run empty first, on PulseAudio, starts again late by some 30-100 ms.
    QTimer::singleShot(0, this, [this, at] {
        if (m_ringingStepAt == at)
            planStrokeAt(at, true);
    });
}

void frmNirp::alarmCheck(const QString &tickText)
{
    if (alarmDueFor(m_state, tickText) &&
        !m_alarmStopped.holds(m_services.clock->currentDate(), m_services.clock->currentTime()))
        cmdAlarmTest_Click();
}

void frmNirp::mnuAlarmTime_Click()
{
    stopTick();
    fraAlarmSet->show();
}

void frmNirp::cmdAlrmOK_Click()
{
    const AlarmConfirm c = confirmAlarmPanel(txtAlarmTime->text(), chkAlarmOn->isChecked());
    m_state.AlarmTime = c.alarmTime;
    mnuAlarmOn->setChecked(c.alarmOnChecked);
    lblAlarmTime->setText(c.labelCaption);
    fraAlarmSet->hide();
    Timer2->start();
}

void frmNirp::cmdAlarmCancel_Click()
{
    const AlarmCancel c = cancelAlarmPanel(m_state.AlarmTime, mnuAlarmOn->isChecked());
    // Restoring the box matters beyond its looks: an abandoned entry left here would become the
    // time the alarm check compares with.
    txtAlarmTime->setText(c.alarmBoxText);
    chkAlarmOn->setChecked(c.chkAlarmOnTicked);
    fraAlarmSet->hide();
    Timer2->start();
}

void frmNirp::mnuAlarmOn_Click()
{
    const AlarmSwitch s = toggledAlarmSwitch(mnuAlarmOn->isChecked(), txtAlarmTime->text());
    // An empty optional keeps the stored alarm time.
    if (s.alarmTime)
        m_state.AlarmTime = *s.alarmTime;
    mnuAlarmOn->setChecked(s.alarmOnChecked);
    lblAlarmTime->setText(s.labelCaption);
    chkAlarmOn->setChecked(s.chkAlarmOnTicked);
}

void frmNirp::cmdAlarmTest_Click()
{
    startRinging(m_state.AlarmCount);
    // Enabling a timer that runs already keeps its period: the ticks that start the ringing again during the
    // alarm minute only count afresh and never put the next announcement off. The steps fall on the wall
    // clock's second boundaries (the first one a period after the tick that starts the ringing), so that each
    // announcement is planned for its boundary and begins on it.
    if (!tmrAlarmInt->isActive()) {
        tmrAlarmInt->start();
        const QDateTime now = m_services.clock->now();
        setRingingStepAt(now.addMSecs(RingingPeriodMs - now.time().msec()));
    }
    cmdAlarmStop->show();
    cmdAlarmStop->raise();
    cmdAlarmStop->setGeometry(0, 0, width(), height());
    Q_EMIT attentionWanted(true);
}

void frmNirp::tmrAlarmInt_Timer()
{
    // The step stands for the boundary it was set for, which it follows by a few milliseconds; one that comes at
    // once after a long announcement stands for its own moment.
    const QDateTime began = m_services.clock->now();
    const QDateTime step =
        m_ringingStepAt.isValid() && qAbs(m_ringingStepAt.msecsTo(began)) < RingingPeriodMs ? m_ringingStepAt : began;
    cmdNowTime_Click();
    if (countRingingStep(m_state.AlarmCount)) {
        cmdAlarmStop_Click();
        return;
    }
    // The next step is a period on, at the next second boundary; when the announcement has outlasted that, it
    // comes as soon as the announcement has ended, once: the periods missed are not made up.
    const QDateTime next = step.addMSecs(RingingPeriodMs - step.time().msec());
    const QDateTime now = m_services.clock->now();
    if (now < next) {
        tmrAlarmInt->setInterval(int(now.msecsTo(next)) + SecondTimer::LateMs);
        setRingingStepAt(next);
    } else {
        tmrAlarmInt->setInterval(0);
        setRingingStepAt({});
    }
}

void frmNirp::cmdAlarmStop_Click()
{
    // Stopped in the alarm minute, it stays stopped: the ticks of the minute's first ten seconds would
    // otherwise start it again at once, and a Stop pressed as it begins would not hold.
    m_alarmStopped = AnnouncedMinute::of(m_services.clock->currentDate(), m_services.clock->currentTime());
    tmrAlarmInt->stop();
    tmrAlarmInt->setInterval(RingingPeriodMs);
    cmdAlarmStop->hide();
    endRinging(m_state.AlarmCount);
    // The step planned for the next boundary will not come: its plan goes, unless the tick announces there.
    const QDateTime planned = std::exchange(m_strokePlannedAt, QDateTime());
    m_ringingStepAt = {};
    if (planned.isValid())
        planStrokeAt(planned);
    Q_EMIT attentionWanted(false);
}
