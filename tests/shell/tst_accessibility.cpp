// The accessibility tree as screen readers get it (AT-SPI exports these same interfaces): every control a user
// can reach says what it is, by role and name, in every state of the window.

#include "Languages.h"
#include "NirpFixture.h"
#include "frmLanSet.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A copy of what one accessible interface answered during a walk, so the checks compare plain
// values and hold no interface pointers.
struct Node
{
    // Names from the window down, joined by slashes, for failure messages. A control without a
    // name leaves an empty step, as in "/A//B".
    QString path;
    QAccessible::Role role;
    QString name;
    QString description;
    QAccessible::State state;
};

// Depth first, a parent before its children, so the order of the list is the order of the children
// in the tree. The seen set keeps an interface that is reached twice from being listed twice or
// walked forever.
void walk(QAccessibleInterface *iface, const QString &path, QList<Node> &out, QSet<QAccessibleInterface *> &seen,
          bool hiddenAbove = false)
{
    if (!iface || !iface->isValid() || seen.contains(iface))
        return;
    seen.insert(iface);
    const QString here = path + u'/' + iface->text(QAccessible::Name);
    QAccessible::State state = iface->state();
    // What lies in a hidden control (a closed list, a closed menu) is hidden with it.
    state.invisible = state.invisible || hiddenAbove;
    out.append({here, iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description), state});
    for (int i = 0; i < iface->childCount(); ++i) {
        // A failed comparison marks the test as failed but by default returns from this call only,
        // so the rest of this control's children are then absent from the list.
        QAccessibleInterface *child = iface->child(i);
        // The tree is consistent both ways: a child knows its parent.
        if (child && child->parent())
            QCOMPARE_EQ(child->parent()->object(), iface->object());
        // Passes the combined flag, not the control's own, so everything below a hidden control
        // counts as hidden at any depth.
        walk(child, here, out, seen, state.invisible);
    }
}

QList<Node> tree(QWidget *window)
{
    QList<Node> out;
    QSet<QAccessibleInterface *> seen;
    walk(QAccessible::queryAccessibleInterface(window), QString(), out, seen);
    return out;
}

// The control names of the code: what a screen reader must never say.
QSet<QString> objectNames(QWidget *window)
{
    QSet<QString> names;
    // The names are later searched for as substrings, so very short ones, which could turn up
    // inside ordinary words, are left out, as are those Qt gives its own inner widgets.
    for (QObject *o : window->findChildren<QObject *>())
        if (o->objectName().size() >= 4 && !o->objectName().startsWith(u"qt_"_s))
            names.insert(o->objectName());
    // findChildren does not return the window itself. The window must have an object name: an
    // empty one is contained in every text and would fail every control.
    names.insert(window->objectName());
    return names;
}

QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// A new value needs a case in enter() and a row in addScenes(); without the case, enter() would
// hand back the plain main window.
enum class Scene
{
    MainWindow,
    AnalogFace,
    AlarmPanel,
    Ringing,
    VoiceTest,
    LanguageSetting
};

} // namespace

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row.
// Each run builds its own NirpFixture, so no scene inherits the state of another.
class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyReachableControlIsNamed_data();
    void everyReachableControlIsNamed();
    void namesSayWhatAControlIs_data();
    void namesSayWhatAControlIs();
    void onlyTheFrontControlsCanBeReached_data();
    void onlyTheFrontControlsCanBeReached();
};

namespace {

// The window in the scene, shown; the dialog for the Language Setting scene.
QWidget *enter(NirpFixture &f, Scene scene)
{
    // Settings have to be written before this call. The returned window belongs to the fixture and
    // must not outlive it.
    frmNirp &w = f.start();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    switch (scene) {
    case Scene::MainWindow:
        break;
    case Scene::AnalogFace:
        w.mnuAnalog_Click();
        // Ticks are driven by hand, so without this one the face would not have been brought to
        // 10:10:30.
        f.freshTickAt(QTime(10, 10, 30));
        break;
    case Scene::AlarmPanel:
        w.mnuAlarmTime_Click();
        break;
    case Scene::Ringing:
        w.cmdAlarmTest_Click();
        break;
    case Scene::VoiceTest:
        w.mnuHourCont_Click();
        break;
    case Scene::LanguageSetting:
        w.languages().mnuLangSet_Click();
        return w.languages().dialog();
    }
    return &w;
}

void addScenes()
{
    QTest::addColumn<Scene>("scene");
    QTest::newRow("main window") << Scene::MainWindow;
    QTest::newRow("analog face") << Scene::AnalogFace;
    QTest::newRow("alarm panel") << Scene::AlarmPanel;
    QTest::newRow("ringing") << Scene::Ringing;
    QTest::newRow("voice test") << Scene::VoiceTest;
    QTest::newRow("Language Setting") << Scene::LanguageSetting;
}

} // namespace

void TestAccessibility::everyReachableControlIsNamed_data()
{
    addScenes();
}

void TestAccessibility::everyReachableControlIsNamed()
{
    QFETCH(Scene, scene);
    NirpFixture f;
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    QWidget *window = enter(f, scene);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Gathered after the scene is entered, so controls made on the way there are included.
    const QSet<QString> codeNames = objectNames(window);
    const QRegularExpression onlyNumber(u"^[\\d\\s:.,+-]*$"_s);
    int focusable = 0;
    for (const Node &n : tree(window)) {
        // Runs before the filter below, so hidden and unfocusable controls are checked for code
        // names too.
        for (const QString &code : codeNames) {
            QVERIFY2(!n.name.contains(code), qPrintable(n.path + u" says "_s + code));
            QVERIFY2(!n.description.contains(code), qPrintable(n.path + u" describes "_s + code));
        }
        if (!n.state.focusable || n.state.invisible || n.role == QAccessible::Separator)
            continue;
        ++focusable;
        // Roles that reach AT-SPI as "unknown" or as a bare container say nothing of the control.
        QVERIFY2(n.role != QAccessible::NoRole && n.role != QAccessible::Client && n.role != QAccessible::Clock,
                 qPrintable(n.path));
        QVERIFY2(!n.name.trimmed().isEmpty(), qPrintable(n.path));
        QVERIFY2(!onlyNumber.match(n.name).hasMatch(), qPrintable(n.path));
    }
    // With nothing reachable, the loop would have checked no role or name and the test would pass
    // without this.
    QVERIFY(focusable > 0);
}

void TestAccessibility::namesSayWhatAControlIs_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const auto row = [](const char *control, QAccessible::Role role, const QString &name, const QString &value) {
        QTest::newRow(control) << QString::fromLatin1(control) << int(role) << name << value;
    };
    // The settings hold only language lines, so Combo1, 6, 18 and Text1 are what these controls
    // show when the file says nothing of them.
    row("cmbTimeInt", QAccessible::ComboBox, u"Announcement interval"_s, u"Combo1"_s);
    row("Combo1_0", QAccessible::ComboBox, u"Announce from hour"_s, u"6"_s);
    row("Combo1_1", QAccessible::ComboBox, u"Announce until hour"_s, u"18"_s);
    row("cmbLanguage", QAccessible::ComboBox, u"Language"_s, u"English"_s);
    row("txtAlarmTime", QAccessible::EditableText, u"Alarm time"_s, u"Text1"_s);
    row("chkAlarmOn", QAccessible::CheckBox, u"alarm ON"_s, QString());
    row("lblAlarmTime", QAccessible::Button, u"alarm OFF"_s, QString());
    row("lblTimeSchedule", QAccessible::Button, u"  Start  End"_s, QString());
    row("cmdNowTime", QAccessible::Button, u"Time"_s, QString());
    // Must agree with the tick in the test body: QTime(10, 10, 30) reads as 10:10:30 AM.
    row("Picture1", QAccessible::Button, u"10:10:30 AM"_s, u"10:10:30 AM"_s);
    // Slots count from 0 in the order of threeLanguages, so English, its third entry, is slot 2.
    row("chkLangSet_2", QAccessible::CheckBox, u"Slot 2, English: enabled"_s, QString());
    row("txtLanFolder_2", QAccessible::EditableText, u"Slot 2, English: folder"_s, u"English"_s);
    row("Combo1_2", QAccessible::ComboBox, u"Slot 2, English: grammar type"_s, u"En"_s);
    row("txtLanFolder_0", QAccessible::EditableText, u"Slot 0, Programer: folder"_s, u"Programer"_s);
}

void TestAccessibility::namesSayWhatAControlIs()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    NirpFixture f;
    f.writeSettings(languageSettings(threeLanguages, u"English"_s));
    frmNirp &w = f.start();
    w.mnuAnalog_Click();
    f.freshTickAt(QTime(10, 10, 30));
    // The clock is searched first and the dialog only if that finds nothing, so a name present in
    // both means the clock's control.
    QWidget *widget = w.findChild<QWidget *>(control);
    if (!widget)
        widget = w.languages().dialog()->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Value), value);
    // Visibility is not asked for, because this test never calls show() on the window.
    QVERIFY(iface->state().focusable);
    // A combo's text field, where the reader is while typing, has the box's name.
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        QCOMPARE(iface->focusChild()->object(), box->lineEdit());
        QCOMPARE(iface->focusChild()->text(QAccessible::Name), name);
    }
}

void TestAccessibility::onlyTheFrontControlsCanBeReached_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QStringList>("reachable");
    // The lists are compared in order, so they follow the tree from its top; moving a control
    // among its siblings changes the expected list.
    QTest::newRow("alarm panel") << Scene::AlarmPanel
                                 << QStringList{u"Alarm time"_s, u"alarm ON"_s, u"O.K."_s, u"Cencel"_s, u"Time"_s};
    QTest::newRow("ringing") << Scene::Ringing << QStringList{u"Stop"_s};
}

void TestAccessibility::onlyTheFrontControlsCanBeReached()
{
    QFETCH(Scene, scene);
    QFETCH(QStringList, reachable);
    NirpFixture f;
    QWidget *window = enter(f, scene);
    QVERIFY(window);
    QStringList found;
    // Menu entries are left out, so the expected lists name only the controls in the body of the
    // window.
    for (const Node &n : tree(window))
        if (n.state.focusable && !n.state.invisible && n.role != QAccessible::MenuItem &&
            n.role != QAccessible::Separator && n.role != QAccessible::PopupMenu)
            found << n.name;
    // The list of a combo and a box's own text field are not Tab stops of their own.
    found.removeAll(QString());
    // Nameless entries are gone by now; everyReachableControlIsNamed enters the same two scenes
    // and fails on a reachable control without a name.
    QCOMPARE(found, reachable);
}

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
