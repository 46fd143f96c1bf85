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
#include "SlotTable.h"
#include "TimeText.h"
#include "frmNirp.h"
#include "frmNirp_look.h"

#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

const std::array<QAction * frmNirp::*, IntervalCount> &frmNirp::intervalMembers()
{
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
    return intervalMenuItems()[size_t(intervalIndexForComboText(name))];
}

void frmNirp::intervalItem_Click(QAction *item)
{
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

bool frmNirp::alarmStoppedIn(const QDate &date, const QTime &time) const
{
    return m_alarmStopped.date == date && m_alarmStopped.minuteOfDay == time.hour() * 60 + time.minute();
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
        (alarmDueFor(ahead, tick) && !alarmStoppedIn(m_services.clock->currentDate().addDays(dayAhead), then)))
        m_services.device->expectSoon();
}

void frmNirp::planStroke(const QTime &now)
{
    const QTime then = QTime(now.hour(), now.minute(), now.second()).addSecs(1);
    const int dayAhead = then < now ? 1 : 0;
    if (planStrokeAt(then, dayAhead).isEmpty())
        return;
    // Looked at once more shortly before the boundary, before any of the plan's sound has gone to the output:
    // a schedule or language changed within the second drops it there.
    const int checkIn =
        then.msecsSinceStartOfDay() + (dayAhead ? 86400000 : 0) - now.msecsSinceStartOfDay() - StrokeCheckAheadMs;
    if (checkIn > 0) {
        QTimer::singleShot(checkIn, Qt::PreciseTimer, this, [this, now, then, dayAhead] {
            if (m_strokePlanned && m_services.clock->currentTime().second() == now.second())
                planStrokeAt(then, dayAhead);
        });
    }
}

QStringList frmNirp::planStrokeAt(const QTime &then, int dayAhead)
{
    // The tick's announcement check, run on a copy of the state for the boundary, and the announcement as
    // cmdNowTime_Click will make it there.
    NirpState ahead = m_state;
    AnnouncedMinute announced = m_announcedMinute;
    const QString tick = FormatTime12(ahead, clockText(then));
    QStringList paths;
    // A random language is drawn by the announcement itself.
    if (announcementDueOnce(announced, ahead, tick, then, dayAhead) && ahead.LangFolder != QStringView(RandomText)) {
        ahead.TimeText = tick;
        cutTimeText(ahead);
        lookupSlotType(ahead);
        SpeakByType(
            ahead, tick.left(2), [](const QString &) {}, [&paths](const QStringList &clips) { paths = clips; });
    }
    m_services.device->expectAt(QDateTime(m_services.clock->currentDate().addDays(dayAhead), then), paths);
    m_strokePlanned = !paths.isEmpty();
    return paths;
}

void frmNirp::stopTick()
{
    Timer2->stop();
    // No tick comes at the boundary to take what was planned for it.
    m_services.device->expectAt({}, {});
    m_strokePlanned = false;
}

void frmNirp::alarmCheck(const QString &tickText)
{
    if (alarmDueFor(m_state, tickText) &&
        !alarmStoppedIn(m_services.clock->currentDate(), m_services.clock->currentTime()))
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
    txtAlarmTime->setText(c.alarmBoxText);
    chkAlarmOn->setChecked(c.chkAlarmOnTicked);
    fraAlarmSet->hide();
    Timer2->start();
}

void frmNirp::mnuAlarmOn_Click()
{
    const AlarmSwitch s = toggledAlarmSwitch(mnuAlarmOn->isChecked(), txtAlarmTime->text());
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
    // alarm minute only count afresh and never put the next announcement off.
    if (!tmrAlarmInt->isActive())
        tmrAlarmInt->start();
    cmdAlarmStop->show();
    cmdAlarmStop->raise();
    cmdAlarmStop->setGeometry(0, 0, width(), height());
    Q_EMIT attentionWanted(true);
}

void frmNirp::tmrAlarmInt_Timer()
{
    cmdNowTime_Click();
    if (countRingingStep(m_state.AlarmCount))
        cmdAlarmStop_Click();
}

void frmNirp::cmdAlarmStop_Click()
{
    // Stopped in the alarm minute, it stays stopped: the ticks of the minute's first ten seconds would
    // otherwise start it again at once, and a Stop pressed as it begins would not hold.
    const QTime now = m_services.clock->currentTime();
    m_alarmStopped = {m_services.clock->currentDate(), now.hour() * 60 + now.minute()};
    tmrAlarmInt->stop();
    cmdAlarmStop->hide();
    endRinging(m_state.AlarmCount);
    Q_EMIT attentionWanted(false);
}
