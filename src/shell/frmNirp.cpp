#include "frmNirp.h"

#include "ClickLabel.h"
#include "ClipDevice.h"
#include "ClipFolderLister.h"
#include "Clock.h"
#include "ComboText.h"
#include "DateCaption.h"
#include "HourWindow.h"
#include "InputFence.h"
#include "KeyboardAccess.h"
#include "Languages.h"
#include "MessageBoxes.h"
#include "TimeText.h"
#include "Twips.h"
#include "frmLanSet.h"
#include "frmNirp_look.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int WindowWidthTwips = 3400;
constexpr int WindowHeightTwips = 2700;

// The object name is the control's name in the handlers; screen readers get captions and labels, never it.
template <typename W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, bool checkable = false)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

QMenu *subMenu(QWidget *parent, const QString &name, const QString &caption)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

} // namespace

frmNirp::frmNirp(const NirpServices &services, QWidget *parent) : QMainWindow(parent), m_services(services)
{
    setObjectName(u"frmNirp"_s);
    setWindowTitle(u"Nirp 1.07"_s);
    // A fixed single border with no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ClickLabel::installAccessibility();
    buildMenus();
    buildControls();
    m_languages = std::make_unique<Languages>(m_state, *m_services.boxes, mnuLanguage, cmbLanguage);
    connectHandlers();
    m_inputFence = std::make_unique<InputFence>(this, QList<QWidget *>{cmdAlarmStop, cmdStopTest});
    m_folderLister = std::make_unique<ClipFolderLister>();
    new KeyboardAccess(*this);
    // The design size, before start-up shrinks the window.
    setFixedSize(twipsToPixels(7800), twipsToPixels(6000));
}

frmNirp::~frmNirp() = default;

void frmNirp::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"menuBar"_s);
    // Without a window manager a native (global) menu bar would have nowhere to go.
    bar->setNativeMenuBar(false);

    // The menus' mnemonics (Alt+F, Alt+L, Alt+S) open them from any control; the captions show and read
    // without the marker, and the items keep their plain texts, which the code reads back as names.
    mnuFile = subMenu(this, u"mnuFile"_s, u"&File"_s);
    mnuLangSet = menuItem(mnuFile, u"mnuLangSet"_s, u"Language Set"_s);
    mnuSaveSet = menuItem(mnuFile, u"mnuSaveSet"_s, u"Save Setting"_s);
    mnuInfo = menuItem(mnuFile, u"mnuInfo"_s, u"Info."_s);
    mnuFile->addSeparator()->setObjectName(u"sep_1"_s);
    mnuEndSaveSet = menuItem(mnuFile, u"mnuEndSaveSet"_s, u"End(Save Setting)"_s);
    mnuEnd = menuItem(mnuFile, u"mnuEnd"_s, u"End"_s);
    bar->addMenu(mnuFile);

    // The Language menu's items belong to the language slots, which fill it.
    mnuLanguage = subMenu(this, u"mnuLanguage"_s, u"&Language"_s);
    bar->addMenu(mnuLanguage);

    mnuSetting = subMenu(this, u"mnuSetting"_s, u"&Setting"_s);
    mnuTimeAnounce = subMenu(mnuSetting, u"mnuTimeAnounce"_s, u"Time Announce Interval"_s);
    for (int i = 0; i < IntervalCount; ++i) {
        const IntervalItem &item = intervalItem(i);
        this->*intervalMembers()[size_t(i)] =
            menuItem(mnuTimeAnounce, QString::fromUtf16(item.menuName), QString::fromUtf16(item.name), true);
    }
    mnuSetting->addMenu(mnuTimeAnounce);
    mnuAlamSet = subMenu(mnuSetting, u"mnuAlamSet"_s, u"Alarm"_s);
    mnuAlarmOn = menuItem(mnuAlamSet, u"mnuAlarmOn"_s, u"AlarmON"_s, true);
    mnuAlarmTime = menuItem(mnuAlamSet, u"mnuAlarmTime"_s, u"Time"_s);
    mnuSetting->addMenu(mnuAlamSet);
    mnuTest = subMenu(mnuSetting, u"mnuTest"_s, u"Test"_s);
    mnuHour = menuItem(mnuTest, u"mnuHour"_s, u"Hour"_s);
    mnuHourCont = menuItem(mnuTest, u"mnuHourCont"_s, u"Hour(Cont)"_s);
    mnuMin = menuItem(mnuTest, u"mnuMin"_s, u"Min"_s);
    mnuMinCont = menuItem(mnuTest, u"mnuMinCont"_s, u"Min(Cont)"_s);
    mnuSetting->addMenu(mnuTest);
    mnuType = subMenu(mnuSetting, u"mnuType"_s, u"Type"_s);
    mnuAnalog = menuItem(mnuType, u"mnuAnalog"_s, u"Analog"_s, true);
    mnuDigital = menuItem(mnuType, u"mnuDigital"_s, u"Digital"_s, true);
    mnuDigital->setChecked(true);
    mnuSetting->addMenu(mnuType);
    bar->addMenu(mnuSetting);
}

void frmNirp::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"client"_s);
    setControlFont(client);
    setCentralWidget(client);

    // Creation order is the stacking order: labels at the back, then buttons and combos, then the face,
    // the alarm panel and the two "Stop" buttons in front.
    lblAMPM = named(new ClickLabel(u"AM/PM"_s, client), u"lblAMPM"_s);
    lblAMPM->move(0, 0);
    lblTime = named(new ClickLabel(u"00:00:00"_s, client), u"lblTime"_s);
    // A label of fixed size posts no layout request to its parent when its text changes: the tick's new
    // caption every second then costs one repaint and nothing more.
    lblTime->setFixedSize(twipsRect(360, 360, 2565, 555).size());
    lblTime->move(twipsRect(360, 360, 0, 0).topLeft());
    lblAlarmTime = named(new ClickLabel(u"alarm OFF"_s, client), u"lblAlarmTime"_s);
    lblAlarmTime->setGeometry(twipsRect(0, 960, 615, 495));
    lblLanguage = named(new ClickLabel(u"language"_s, client), u"lblLanguage"_s);
    lblLanguage->setGeometry(twipsRect(2280, 960, 855, 255));
    lblTimeInterval = named(new ClickLabel(u"Time Interval  1min"_s, client), u"lblTimeInterval"_s);
    lblTimeInterval->setGeometry(twipsRect(960, 1320, 1095, 255));
    lblTimeSchedule = named(new ClickLabel(u"  Start  End"_s, client), u"lblTimeSchedule"_s);
    lblTimeSchedule->setGeometry(twipsRect(2040, 1320, 1215, 255));

    cmbLanguage = named(new QComboBox(client), u"cmbLanguage"_s);
    makeEditableCombo(cmbLanguage);
    cmbLanguage->setGeometry(twipsRect(2040, 960, 1215, 300));
    setComboAccessibleName(cmbLanguage, u"Language"_s);
    cmdNowTime = named(new QPushButton(u"Time"_s, client), u"cmdNowTime"_s);
    cmdNowTime->setGeometry(twipsRect(0, 1560, 855, 495));
    cmbTimeInt = named(new QComboBox(client), u"cmbTimeInt"_s);
    makeEditableCombo(cmbTimeInt);
    cmbTimeInt->addItems(intervalNames());
    cmbTimeInt->setEditText(u"Combo1"_s);
    cmbTimeInt->setGeometry(twipsRect(960, 1560, 1095, 300));
    setComboAccessibleName(cmbTimeInt, u"Announcement interval"_s);
    Combo1[0] = named(new QComboBox(client), u"Combo1_0"_s);
    Combo1[1] = named(new QComboBox(client), u"Combo1_1"_s);
    for (QComboBox *c : Combo1)
        makeEditableCombo(c);
    Combo1[0]->setEditText(u"6"_s);
    Combo1[0]->setGeometry(twipsRect(2040, 1560, 615, 300));
    setComboAccessibleName(Combo1[0], u"Announce from hour"_s);
    Combo1[1]->setEditText(u"18"_s);
    Combo1[1]->setGeometry(twipsRect(2640, 1560, 615, 300));
    setComboAccessibleName(Combo1[1], u"Announce until hour"_s);
    cmdAlarmTest = named(new QPushButton(u"AlarmTest"_s, client), u"cmdAlarmTest"_s);
    cmdAlarmTest->hide();
    cmdTest = named(new QPushButton(u"Test"_s, client), u"cmdTest"_s);
    cmdTest->hide();
    cmdOpen = named(new QPushButton(u"Open"_s, client), u"cmdOpen"_s);
    cmdOpen->hide();

    Picture1 = named(new AnalogFace(client), u"Picture1"_s);
    Picture1->setGeometry(twipsRect(PictureBoxTwips));
    Picture1->hide();

    fraAlarmSet = named(new QGroupBox(u"24hors Style"_s, client), u"fraAlarmSet"_s);
    fraAlarmSet->hide();
    txtAlarmTime = named(new QLineEdit(u"Text1"_s, fraAlarmSet), u"txtAlarmTime"_s);
    txtAlarmTime->setGeometry(twipsRect(120, 240, 975, 270));
    txtAlarmTime->setAccessibleName(u"Alarm time"_s);
    chkAlarmOn = named(new QCheckBox(u"Check1"_s, fraAlarmSet), u"chkAlarmOn"_s);
    chkAlarmOn->setGeometry(twipsRect(120, 600, 255, 180));
    Label1 = named(new ClickLabel(u"alarm ON"_s, fraAlarmSet), u"Label1"_s);
    Label1->setGeometry(twipsRect(360, 600, 855, 195));
    // Only the box of chkAlarmOn shows; the label beside it is what a screen reader announces.
    chkAlarmOn->setAccessibleName(Label1->text());
    cmdAlrmOK = named(new QPushButton(u"O.K."_s, fraAlarmSet), u"cmdAlrmOK"_s);
    cmdAlrmOK->setGeometry(twipsRect(0, 840, 495, 255));
    cmdAlarmCancel = named(new QPushButton(u"Cencel"_s, fraAlarmSet), u"cmdAlarmCancel"_s);
    cmdAlarmCancel->setGeometry(twipsRect(600, 840, 735, 255));
    cmdAlarmTime = named(new QPushButton(u"Time"_s, fraAlarmSet), u"cmdAlarmTime"_s);
    cmdAlarmTime->setGeometry(twipsRect(240, 1200, 855, 255));

    cmdStopTest = named(new QPushButton(u"Stop"_s, client), u"cmdStopTest"_s);
    cmdStopTest->setGeometry(twipsRect(5160, 3000, 2535, 615));
    cmdStopTest->hide();
    cmdAlarmStop = named(new QPushButton(u"Stop"_s, client), u"cmdAlarmStop"_s);
    cmdAlarmStop->setGeometry(twipsRect(3480, 4560, 2535, 975));
    cmdAlarmStop->hide();

    // The tick runs just after each second boundary of the wall clock instead of every 100 ms: the same work
    // once per new second, shown a few milliseconds into it, with a tenth of the wakeups.
    Timer2 = new SecondTimer(*m_services.clock, this);
    Timer2->setObjectName(u"Timer2"_s);
    // The ringing's steps fall on second boundaries too, so that each announcement can be planned for one.
    tmrAlarmInt = new SecondTimer(*m_services.clock, this);
    tmrAlarmInt->setObjectName(u"tmrAlarmInt"_s);
    tmrAlarmInt->setInterval(RingingPeriodMs);
    tmrTest = new QTimer(this);
    tmrTest->setObjectName(u"tmrTest"_s);
    tmrTest->setInterval(1);

    applyWindowLook(*this);
}

void frmNirp::connectHandlers()
{
    connect(Timer2, &QTimer::timeout, this, &frmNirp::Timer2_Timer);
    connect(tmrAlarmInt, &QTimer::timeout, this, &frmNirp::tmrAlarmInt_Timer);
    connect(tmrTest, &QTimer::timeout, this, &frmNirp::tmrTest_Timer);

    connect(lblTime, &ClickLabel::clicked, this, &frmNirp::lblTime_Click);
    connect(Picture1, &AnalogFace::clicked, this, &frmNirp::Picture1_Click);
    connect(mnuAnalog, &QAction::triggered, this, &frmNirp::mnuAnalog_Click);
    connect(mnuDigital, &QAction::triggered, this, &frmNirp::mnuDigital_Click);

    // Items whose handler holds the thread in a modal box run after the click has returned, so that a
    // caller through the accessibility interface gets its answer first.
    connect(mnuInfo, &QAction::triggered, this, &frmNirp::mnuInfo_Click, Qt::QueuedConnection);
    connect(mnuEnd, &QAction::triggered, this, &frmNirp::mnuEnd_Click);
    connect(mnuEndSaveSet, &QAction::triggered, this, &frmNirp::mnuEndSaveSet_Click);
    connect(mnuSaveSet, &QAction::triggered, this, [this] { mnuSaveSet_Click(); });
    connect(mnuLangSet, &QAction::triggered, m_languages.get(), &Languages::mnuLangSet_Click);
    connect(lblTimeInterval, &ClickLabel::clicked, this, &frmNirp::lblTimeInterval_Click);

    connect(cmdNowTime, &QPushButton::clicked, this, &frmNirp::cmdNowTime_Click);
    connect(cmdAlarmTime, &QPushButton::clicked, this, &frmNirp::cmdAlarmTime_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmNirp::cmdTest_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmNirp::cmdOpen_Click);
    connect(m_services.device, &ClipDevice::Done, this, &frmNirp::mmctlWavFile_Done);
    connect(cmdStopTest, &QPushButton::clicked, this, &frmNirp::cmdStopTest_Click);
    connect(mnuHour, &QAction::triggered, this, &frmNirp::mnuHour_Click, Qt::QueuedConnection);
    connect(mnuMin, &QAction::triggered, this, &frmNirp::mnuMin_Click, Qt::QueuedConnection);
    connect(mnuHourCont, &QAction::triggered, this, &frmNirp::mnuHourCont_Click);
    connect(mnuMinCont, &QAction::triggered, this, &frmNirp::mnuMinCont_Click);

    for (QAction *item : intervalMenuItems())
        connect(item, &QAction::triggered, this, [this, item] { intervalItem_Click(item); });
    connect(cmbTimeInt, &QComboBox::editTextChanged, this, &frmNirp::cmbTimeInt_Change);
    connect(cmbTimeInt, &QComboBox::activated, this, &frmNirp::cmbTimeInt_Click);
    connect(lblTimeSchedule, &ClickLabel::clicked, this, &frmNirp::lblTimeSchedule_Click);
    for (int i = 0; i < 2; ++i) {
        connect(Combo1[size_t(i)], &QComboBox::editTextChanged, this, [this, i] { Combo1_Change(i); });
        connect(Combo1[size_t(i)], &QComboBox::activated, this, [this, i] { Combo1_Click(i); });
    }
    connect(mnuAlarmTime, &QAction::triggered, this, &frmNirp::mnuAlarmTime_Click);
    connect(lblAlarmTime, &ClickLabel::clicked, this, &frmNirp::lblAlarmTime_Click);
    connect(cmdAlrmOK, &QPushButton::clicked, this, &frmNirp::cmdAlrmOK_Click);
    connect(cmdAlarmCancel, &QPushButton::clicked, this, &frmNirp::cmdAlarmCancel_Click);
    // A checkable item flips its own mark before it reports the click; the switch decides from the mark as
    // it stood, so the flip is undone first.
    connect(mnuAlarmOn, &QAction::triggered, this, [this] {
        mnuAlarmOn->setChecked(!mnuAlarmOn->isChecked());
        mnuAlarmOn_Click();
    });
    connect(cmdAlarmTest, &QPushButton::clicked, this, &frmNirp::cmdAlarmTest_Click);
    connect(cmdAlarmStop, &QPushButton::clicked, this, &frmNirp::cmdAlarmStop_Click);
    connect(this, &frmNirp::attentionWanted, this, &frmNirp::askForAttention);
}

void frmNirp::askForAttention(bool on)
{
    if (on) {
        // Until the window is activated, or until cleared below.
        QApplication::alert(this, 0);
        return;
    }
    // Qt offers no public call to withdraw an alert early; its window keeps a slot for the timed end of one.
    QWindow *w = windowHandle();
    if (w && w->metaObject()->indexOfSlot("_q_clearAlert()") >= 0)
        QMetaObject::invokeMethod(w, "_q_clearAlert");
}

void frmNirp::ShowDateCaption()
{
    setWindowTitle(dateCaption(m_services.clock->currentDate()));
}

void frmNirp::Timer2_Timer()
{
    const QTime now = m_services.clock->currentTime();
    Timer2->runNextAfter(now);
    const int second = now.second();
    if (second == m_state.LastSecond)
        return;
    m_state.LastSecond = qint16(second);
    const QString tick = FormatTime12(m_state, clockText(now));
    setAMPMCaption(tick.left(2));
    if (!lblTime->isHidden())
        lblTime->setText(tick.right(8));
    else {
        DrawHands(m_state, m_face, tick);
        Picture1->setGeometryData(m_face);
    }
    alarmCheck(tick);
    announcementCheck(tick);
    expectSoundAhead(now);
    planStroke(now);
    if (tick.mid(3, 5) == u"12:00"_s && tick.right(1) == u"0"_s)
        ShowDateCaption();
    // A language folder changed since its listing is listed again, off this thread, once it is left alone.
    m_folderLister->check();
}

void frmNirp::setAMPMCaption(const QString &caption)
{
    // The label sizes itself to its text; only a new text can change its size.
    if (lblAMPM->text() == caption)
        return;
    lblAMPM->setText(caption);
    lblAMPM->setFixedSize(lblAMPM->sizeHint());
}

void frmNirp::mnuAnalog_Click()
{
    lblTime->hide();
    Picture1->show();
    mnuAnalog->setChecked(true);
    mnuDigital->setChecked(false);
}

void frmNirp::mnuDigital_Click()
{
    lblTime->show();
    Picture1->hide();
    mnuAnalog->setChecked(false);
    mnuDigital->setChecked(true);
}

void frmNirp::mnuInfo_Click()
{
    // Four lines, each ended by a carriage return alone.
    const QString text = u"Nirp, a talking desk clock\r(written by the Nirp developers)\r"
                         u"(It speaks the time from the WAV clips in your language folders.)\r"
                         u"URL==README.md, shipped with the program"_s;
    m_services.boxes->information(this, u"Nirp ver 1.07"_s, text);
}

void frmNirp::mnuEnd_Click()
{
    Q_EMIT programEnded();
}

void frmNirp::mnuEndSaveSet_Click()
{
    // A save that failed has been reported; ending now would lose the settings silently.
    if (mnuSaveSet_Click())
        mnuEnd_Click();
}

void frmNirp::keyPressEvent(QKeyEvent *e)
{
    // "Time" is the window's default button: Return anywhere in the window presses it, unless another
    // button has the focus, which Return then presses instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused != cmdNowTime) {
            focused->click();
            return;
        }
        if (!cmdNowTime->isHidden() && cmdNowTime->isEnabled()) {
            cmdNowTime->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

void frmNirp::showEvent(QShowEvent *e)
{
    // The native window exists from here on; it sees the pointer come in and every key before any widget.
    if (QWindow *native = windowHandle())
        native->installEventFilter(this);
    QMainWindow::showEvent(e);
}

bool frmNirp::eventFilter(QObject *watched, QEvent *e)
{
    // A pointer over the window or a key pressed in it comes before most presses of "Time": the clip device
    // gets ready meanwhile.
    if (watched == windowHandle() && (e->type() == QEvent::Enter || e->type() == QEvent::KeyPress))
        m_services.device->expectSoon();
    return QMainWindow::eventFilter(watched, e);
}

void frmNirp::closeEvent(QCloseEvent *e)
{
    // Closing the window ends the program like "End", the hidden dialog with it.
    e->accept();
    mnuEnd_Click();
}

void frmNirp::Form_Load()
{
    m_state.TwoPi = 6.283184f;
    if (isBirthday(m_services.clock->currentDate()))
        m_services.boxes->information(this, u"Nirp ver 1.04"_s, u"It is Okki's birthday, today."_s);
    startClipDevice();
    m_state.IntervalMin = -1;
    ShowDateCaption();
    m_state.AlarmCount = 0;
    m_languages->HideAllLangMenus();
    loadSettingsFile();
    m_languages->AddRandomEntry(u"Random"_s);
    m_languages->fillTypeLists();

    setFixedSize(twipsToPixels(WindowWidthTwips), twipsToPixels(WindowHeightTwips));
    const int clientWidth = width();
    const int clientHeight = height() - menuBar()->sizeHint().height();
    lblTime->setFixedSize(clientWidth, lblTime->height());
    lblTime->move(0, lblTime->y());
    fraAlarmSet->setGeometry(0, 0, clientWidth, clientHeight);

    m_face = layoutFace(m_state);
    Picture1->setGeometryData(m_face);

    for (QComboBox *c : Combo1)
        appendKeepingText(c, hourBoxList());
    readHourWindow();
    // The window opens with the focus on "Time", its default button. A text field holding the focus would
    // blink its cursor twice a second, and the idle clock would repaint for it.
    cmdNowTime->setFocus();
}
