// The status icon's menu and tooltip, and where the window goes when minimised, with a status area and
// without one; the window's tooltip carries the date caption either way.

#include "Autostart.h"
#include "DesktopPresence.h"
#include "NirpFixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Hidden items are listed too, so the menu case finds "Stop alarm" although that item is not
// visible then.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

QByteArray englishOnly()
{
    return languageSettings({{u"Engl"_s, u"En"_s, u"English"_s}}, u"English"_s);
}

} // namespace

// Qt Test calls init() before each case and each data row, so no autostart entry is carried from
// one to the next.
class TestStatusIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void menu();
    void stopAlarmWhileRinging();
    void speakAndEnd();
    void showHide();
    void minimising_data();
    void minimising();
    void toolTips_data();
    void toolTips();
    void startAtLogin();

private:
    // The folder is deleted with this object, so it is a member and lasts as long as the case.
    // Assigning a new one removes the folder before it.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestStatusIcon::init()
{
    // Each case has an autostart folder of its own, never the user's.
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void TestStatusIcon::menu()
{
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    // No D-Bus connection named "none" has been opened, so this one is disconnected and the case
    // needs no bus. The last argument says whether there is a status area. Declared after the
    // fixture, the object is destroyed before the window and clock it was given.
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), true);
    QVERIFY(desktop.statusIcon());
    QCOMPARE(desktop.statusIcon()->contextMenu(), desktop.statusMenu());
    QCOMPARE(itemTexts(desktop.statusMenu()),
             (QStringList{u"Speak the time"_s, u"Show/Hide clock"_s, u"Stop alarm"_s, u"Start at login"_s, u"End"_s}));
    QVERIFY(!desktop.mnuStopAlarm->isVisible());
    QVERIFY(desktop.mnuStartAtLogin->isCheckable());
    QVERIFY(!desktop.mnuStartAtLogin->isChecked());
}

void TestStatusIcon::stopAlarmWhileRinging()
{
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), true);
    w.cmdAlarmTest_Click();
    QVERIFY(desktop.mnuStopAlarm->isVisible());
    desktop.mnuStopAlarm->trigger();
    QVERIFY(!w.tmrAlarmInt->isActive());
    QVERIFY(w.cmdAlarmStop->isHidden());
    QVERIFY(!desktop.mnuStopAlarm->isVisible());
    // The ringing that ends by itself takes the item away too.
    w.cmdAlarmTest_Click();
    QVERIFY(desktop.mnuStopAlarm->isVisible());
    // The timer's handler is called by hand, so the case waits for no real ticks. The limit of 30
    // ends the loop if the ringing does not stop by itself.
    for (int steps = 0; w.tmrAlarmInt->isActive() && steps < 30; ++steps)
        w.tmrAlarmInt_Timer();
    QVERIFY(!desktop.mnuStopAlarm->isVisible());
}

void TestStatusIcon::speakAndEnd()
{
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), true);
    // Takes away whatever start-up played, so the first file below is the menu item's.
    f.takePlayed();
    desktop.mnuSpeak->trigger();
    // As the "Time" button: 7:05:30 in English.
    QCOMPARE(f.takePlayed().first(), u"English\\07h.wav"_s);
    QSignalSpy ended(&w, &frmNirp::programEnded);
    desktop.mnuTrayEnd->trigger();
    QCOMPARE(ended.size(), 1);
}

void TestStatusIcon::showHide()
{
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    desktop.mnuShowHide->trigger();
    QVERIFY(w.isHidden());
    desktop.mnuShowHide->trigger();
    QVERIFY(!w.isHidden());
    QVERIFY(!w.isMinimized());
}

void TestStatusIcon::minimising_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a status icon: to the icon") << true;
    QTest::newRow("without: as ever") << false;
}

void TestStatusIcon::minimising()
{
    QFETCH(bool, tray);
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), tray);
    QCOMPARE(desktop.statusIcon() != nullptr, tray);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showMinimized();
    if (tray) {
        // Hiding may come a turn of the event loop after the state change, so this polls instead
        // of checking once.
        QTRY_VERIFY(w.isHidden());
        // The window was minimised before it was hidden, so coming back has to undo both states.
        desktop.toggleWindow();
        QVERIFY(!w.isHidden());
        QVERIFY(!w.isMinimized());
    } else {
        // Gives a queued hide the chance to run, so the checks below would catch it.
        QCoreApplication::processEvents();
        QVERIFY(!w.isHidden());
        QVERIFY(w.isMinimized());
        // Without an icon to come back from, "hide" never hides.
        desktop.toggleWindow();
        QVERIFY(!w.isHidden());
    }
}

void TestStatusIcon::toolTips_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a status icon") << true;
    QTest::newRow("without") << false;
}

void TestStatusIcon::toolTips()
{
    QFETCH(bool, tray);
    NirpFixture f;
    // Set before start-up, so the window begins at this time. The icon's text shows 19:05 as 19 -
    // 12 = 7, "PM 07:05", without the seconds.
    f.clock.set(QDateTime(QDate(2026, 12, 21), QTime(19, 5, 30)));
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), tray);
    w.ShowDateCaption();
    QCOMPARE(w.windowTitle(), u"December 21(Mon)"_s);
    // The whole caption, also where a narrow title bar cuts it.
    QCOMPARE(w.toolTip(), u"December 21(Mon)"_s);
    if (tray) {
        QCOMPARE(desktop.statusIcon()->toolTip(), u"PM 07:05\nDecember 21(Mon)"_s);
        // One second past midnight: hour 0 is shown as 12 with AM, and the date line moves on a
        // day.
        f.clock.set(QDateTime(QDate(2026, 12, 22), QTime(0, 0, 1)));
        w.ShowDateCaption();
        QCOMPARE(desktop.statusIcon()->toolTip(), u"AM 12:00\nDecember 22(Tue)"_s);
    }
    QCOMPARE(w.toolTip(), w.windowTitle());
}

void TestStatusIcon::startAtLogin()
{
    NirpFixture f;
    frmNirp &w = f.startWith(englishOnly());
    DesktopPresence desktop(w, f.clock, QDBusConnection(u"none"_s), true);
    const QByteArray path = autostartPath();
    // Ends the case before anything is switched on if the path lies outside the temporary folder.
    QVERIFY(path.startsWith(QFile::encodeName(m_config->path())));
    QVERIFY(!QFile::exists(QFile::decodeName(path)));
    desktop.mnuStartAtLogin->trigger();
    QVERIFY(desktop.mnuStartAtLogin->isChecked());
    QVERIFY(autostartOn(path));
    // It starts this program in the folder it runs in, hidden to its icon.
    QFile entry(QFile::decodeName(path));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The line breaks on both sides pin the whole line, so a path that merely begins with this
    // folder does not pass.
    QVERIFY(text.contains("\nPath=" + QFile::encodeName(QDir::currentPath()) + '\n'));
    QVERIFY(text.contains("\" --hidden\n"));
    desktop.mnuStartAtLogin->trigger();
    QVERIFY(!desktop.mnuStartAtLogin->isChecked());
    QVERIFY(!QFile::exists(QFile::decodeName(path)));
    // Switched on elsewhere, the item shows it when the menu opens.
    QCOMPARE(setAutostartHere(true), QString());
    // Emitted by hand, as the menu is not really opened. The entry was written without the item,
    // which catches up here.
    Q_EMIT desktop.statusMenu()->aboutToShow();
    QVERIFY(desktop.mnuStartAtLogin->isChecked());
}

QTEST_MAIN(TestStatusIcon)
#include "tst_statusicon.moc"
