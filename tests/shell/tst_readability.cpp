// Texts read in a light and in a dark theme, and fit the places the layout gives them.

#include "ClickLabel.h"
#include "Languages.h"
#include "NirpFixture.h"
#include "frmLanSet.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor c)
{
    // Undoes the sRGB encoding of one 0..255 channel: the darkest values are scaled linearly, the
    // rest follow a power curve. A channel of 30 becomes 30 / 255 = 0.118 and then about 0.013.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Symmetric in its arguments, so text and ground can come in either order. The result runs from 1
// for equal colours to 1.05 / 0.05 = 21 for black on white.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text as drawn: the commonest colour of the area is its ground, and the pixel that
// differs from it most is the text (antialiased edges lie in between).
double drawnContrast(QWidget *w, QRect area)
{
    // On a scaled screen the image has more pixels than the area asked for, so the loops below run
    // over the image's own size.
    const QImage img = w->grab(area).toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++count[img.pixel(x, y)];
    QRgb ground = 0;
    // Starting below zero lets the first colour counted become the ground. Between equally common
    // colours the hash order decides.
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    // An area of a single colour stays at 1.0, so a text that is not drawn at all fails whatever
    // bound its row sets.
    double best = 1.0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        best = std::max(best, contrast(QColor(ground), QColor(it.key())));
    return best;
}

QPalette darkPalette()
{
    // Roles not set below, and the whole Disabled group, keep the values of a default-constructed
    // palette.
    QPalette p;
    // The text has a contrast of about 11 on the window colour and 13 on the base, far above the
    // 4.5 asked for. A low reading in the dark theme therefore points to a control drawing with
    // some other colour.
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
    // Both groups get the same colours, so the readings do not depend on whether the window is
    // active when it is grabbed.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Light, QColor(70, 70, 74));
        p.setColor(group, QPalette::Midlight, QColor(60, 60, 64));
        p.setColor(group, QPalette::Mid, QColor(35, 35, 38));
        p.setColor(group, QPalette::Dark, QColor(20, 20, 22));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

enum class Where
{
    Main,
    Panel,
    Dialog
};

// The columns where the control's text is drawn: the control drawn with its text and drawn without it differ
// there. Empty when the text draws nothing.
std::pair<int, int> inkColumns(QWidget *w, const std::function<void(const QString &)> &setText, const QString &text)
{
    // The order matters: the bare picture is taken first and the text set last, so the control
    // ends up showing its text again.
    setText(QString());
    const QImage bare = w->grab().toImage();
    setText(text);
    const QImage drawn = w->grab().toImage();
    // These starting values mean that nothing has been found. If no pixel differs, left remains
    // greater than right, also after the division below: 200 device pixels at ratio 2 give 100 and
    // 0.
    int left = drawn.width(), right = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != bare.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The pictures are in device pixels, the callers' rectangles in logical ones. Rounding goes
    // outwards, so a half-covered column counts as touched: device columns 13 to 85 at ratio 2
    // become 6 and 43.
    const qreal ratio = drawn.devicePixelRatio();
    return {int(std::floor(left / ratio)), int(std::ceil(right / ratio))};
}

// Opens the window in the state that shows the control: the main window, its alarm panel or the dialog.
QWidget *windowFor(frmNirp &w, Where where)
{
    // The panel belongs to the main window, so this case opens it and then returns the main window
    // like the plain one.
    if (where == Where::Panel)
        w.mnuAlarmTime_Click();
    if (where != Where::Dialog)
        return &w;
    // The dialog is asked for only after the click that opens it. The click has to return while
    // the dialog is still up, because the callers go on to wait for its exposure and grab its
    // controls.
    w.languages().mnuLangSet_Click();
    return w.languages().dialog();
}

} // namespace

class TestReadability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsReadInEveryTheme_data();
    void textsReadInEveryTheme();
    void intervalCaptionFitsItsLabel_data();
    void intervalCaptionFitsItsLabel();
    void dialogTextsFit();
    void textsDrawWhole_data();
    void textsDrawWhole();
    void windowsStayOnTheirScreen();
};

void TestReadability::textsReadInEveryTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("least");
    // WCAG AA for text, except where the design fixes both colours (red on white, about 4:1).
    const struct
    {
        Where where;
        const char *control;
        // Pure red on white comes to 1.05 / (0.2126 + 0.05) = 3.998, which a bound of 4.0 would
        // refuse; hence 3.99 for lblAlarmTime.
        double least;
    } rows[] = {
        {Where::Main, "cmdNowTime", 4.5},       {Where::Main, "lblTime", 4.5},
        {Where::Main, "lblAMPM", 4.5},          {Where::Main, "lblTimeInterval", 4.5},
        {Where::Main, "lblTimeSchedule", 4.5},  {Where::Main, "lblLanguage", 4.5},
        {Where::Main, "lblAlarmTime", 3.99},    {Where::Panel, "fraAlarmSet", 4.5},
        {Where::Panel, "Label1", 4.5},          {Where::Panel, "cmdAlrmOK", 4.5},
        {Where::Panel, "cmdAlarmCancel", 4.5},  {Where::Panel, "cmdAlarmTime", 4.5},
        {Where::Panel, "txtAlarmTime", 4.5},    {Where::Dialog, "Label1_0", 4.5},
        {Where::Dialog, "Label2_0", 4.5},       {Where::Dialog, "chkLangSet_0", 4.5},
        {Where::Dialog, "txtLanFolder_0", 4.5}, {Where::Dialog, "cmdOK", 4.5},
    };
    // The 18 controls run once in each theme, 36 rows in all; the theme is part of the row name
    // because each control comes up twice.
    for (bool dark : {false, true})
        for (const auto &r : rows)
            QTest::addRow("%s, %s", dark ? "dark" : "light", r.control)
                << dark << r.where << QString::fromLatin1(r.control) << r.least;
}

void TestReadability::textsReadInEveryTheme()
{
    QFETCH(bool, dark);
    QFETCH(Where, where);
    QFETCH(QString, control);
    QFETCH(double, least);
    const QPalette before = QApplication::palette();
    // Set before the fixture creates the window, so its controls are built under the theme being
    // tested. The light run takes the style's standard palette, not the desktop's own colours.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    {
        NirpFixture f;
        frmNirp &w = f.start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *window = windowFor(w, where);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *widget = window->findChild<QWidget *>(control);
        QVERIFY(widget);
        // The selection is drawn in the theme's own highlight colours; the field's text is what is read here.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->deselect();
        // Three pixels are trimmed from each side to keep the border out. drawnContrast takes the
        // most different colour for the text, so a strong frame line could hide a faint caption.
        QRect area = widget->rect().adjusted(3, 3, -3, -3);
        if (auto *box = qobject_cast<QGroupBox *>(widget)) // its caption, above the controls it holds
            area = QRect(0, 0, box->fontMetrics().horizontalAdvance(box->title()) + 12, box->fontMetrics().height());
        // The indicator is left out for the same reason as a border: its outline or tick could
        // contrast more than the text beside it.
        if (auto *chk = qobject_cast<QCheckBox *>(widget)) // its tag, beside the box
            area.setLeft(chk->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, chk) + 2);
        const double ratio = drawnContrast(widget, area);
        qInfo("%s %s contrast %.2f", dark ? "dark" : "light", qPrintable(control), ratio);
        QVERIFY2(ratio >= least, qPrintable(QString::number(ratio, 'f', 2)));
    }
    QApplication::setPalette(before);
}

void TestReadability::intervalCaptionFitsItsLabel_data()
{
    QTest::addColumn<QString>("item");
    // mnu0Min is the item named "1hour". "Nothing" is the longest name by letter count.
    for (const char *item : {"mnuNothing", "mnu0Min", "mnu1Min", "mnu10Min", "mnu30Min"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestReadability::intervalCaptionFitsItsLabel()
{
    QFETCH(QString, item);
    NirpFixture f;
    frmNirp &w = f.start();
    w.intervalItem_Click(w.findChild<QAction *>(item));
    // The label may draw something other than its text() in its font(), so the checks ask for the
    // text and face it really shows. Equal texts mean that nothing was shortened.
    ClickLabel *l = w.lblTimeInterval;
    // Whole, in a face no smaller than 6 points, inside the label's border; the text read back is untouched.
    QCOMPARE(l->shownText(), l->text());
    QVERIFY(l->text().startsWith(u"Time Interval  "_s));
    const QFont shown = l->shownFont();
    QVERIFY(shown.pointSizeF() >= 6.0);
    // Measured in the face actually shown; the 2 leaves one pixel free on each side.
    QVERIFY2(QFontMetrics(shown).horizontalAdvance(l->text()) <= l->contentsRect().width() - 2, qPrintable(l->text()));
    QCOMPARE(QAccessible::queryAccessibleInterface(l)->text(QAccessible::Name), l->text());
}

void TestReadability::dialogTextsFit()
{
    // The dialog is never shown here: the fit is worked out from font metrics and the controls'
    // sizes, not from drawn pixels.
    frmLanSet d;
    for (int g = 0; g < 3; ++g)
        for (QLabel *l : {d.Label1[size_t(g)], d.Label2[size_t(g)]}) {
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width() - 2,
                     qPrintable(l->objectName()));
            // A line may be up to 2 pixels taller than its label, since the font height includes
            // ascent and descent that the letters need not fill. In a label 14 high, a height of
            // 16 passes and 17 fails.
            QVERIFY2(l->fontMetrics().height() <= l->contentsRect().height() + 2, qPrintable(l->objectName()));
        }
    // The headers keep their design sizes; only their letters are narrower.
    QCOMPARE(d.Label1[0]->font().pointSizeF(), 12.0);
    QCOMPARE(d.Label2[0]->font().pointSizeF(), 9.0);
    for (QCheckBox *c : d.chkLangSet) {
        // The text begins after the indicator and the gap next to it, and both widths depend on
        // the style. With 13 and 6, a box 100 wide leaves 81 for the text.
        const int box = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                        c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
        QVERIFY2(c->fontMetrics().horizontalAdvance(c->text()) <= c->width() - box, qPrintable(c->text()));
    }
}

// Only labels and buttons can be listed: textsDrawWhole has no way to set the text of other
// controls, such as a group box or a line edit, and fails on them.
void TestReadability::textsDrawWhole_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("control");
    const struct
    {
        Where where;
        const char *control;
    } rows[] = {
        {Where::Main, "cmdNowTime"},      {Where::Main, "lblTime"},         {Where::Main, "lblAMPM"},
        {Where::Main, "lblTimeInterval"}, {Where::Main, "lblTimeSchedule"}, {Where::Main, "lblAlarmTime"},
        {Where::Main, "lblLanguage"},     {Where::Panel, "Label1"},         {Where::Panel, "cmdAlrmOK"},
        {Where::Panel, "cmdAlarmCancel"}, {Where::Panel, "cmdAlarmTime"},   {Where::Dialog, "Label1_0"},
        {Where::Dialog, "Label2_0"},      {Where::Dialog, "chkLangSet_0"},  {Where::Dialog, "chkLangSet_28"},
        {Where::Dialog, "cmdOK"},         {Where::Dialog, "cmdCancel"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.control) << r.where << QString::fromLatin1(r.control);
}

// Every caption is drawn whole inside its control's border, with a pixel to spare on each side: a cut text
// reaches the edge it is cut at.
void TestReadability::textsDrawWhole()
{
    QFETCH(Where, where);
    QFETCH(QString, control);
    NirpFixture f;
    frmNirp &w = f.startWith(languageSettings(threeLanguages, u"English"_s));
    w.show();
    QWidget *window = windowFor(w, where);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *widget = window->findChild<QWidget *>(control);
    QVERIFY(widget);
    // Stays empty for a control that is neither a label nor a button, which the check before
    // inkColumns turns into a failure instead of a call to an empty function.
    std::function<void(const QString &)> setText;
    QString text;
    // QRect's right edge is inclusive: a button 100 wide has columns 0 to 99 and a room of 1 to
    // 98, so ink in column 0 or 99 fails. Labels are measured inside their frame instead.
    QRect room = widget->rect().adjusted(1, 0, -1, 0);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        text = label->text();
        setText = [label](const QString &t) { label->setText(t); };
        room = label->contentsRect().adjusted(1, 0, -1, 0);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        text = button->text();
        setText = [button](const QString &t) { button->setText(t); };
    }
    QVERIFY(setText);
    const auto [left, right] = inkColumns(widget, setText, text);
    qInfo("%s: text in columns %d..%d, room %d..%d", qPrintable(control), left, right, room.left(), room.right());
    // Needed as a check of its own: with nothing drawn, left is the control's width and right is
    // -1 or 0, and the range check below would accept that.
    QVERIFY2(left <= right, "nothing drawn");
    QVERIFY2(left >= room.left() && right <= room.right(), qPrintable(text));
}

void TestReadability::windowsStayOnTheirScreen()
{
    NirpFixture f;
    frmNirp &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.languages().mnuLangSet_Click();
    frmLanSet *d = w.languages().dialog();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    for (QWidget *window : {static_cast<QWidget *>(&w), static_cast<QWidget *>(d)}) {
        // Both rectangles are in logical screen coordinates, and the frame includes the title bar
        // and borders. In the scaled run, 1024 x 800 at factor 2 leaves a room of only 512 x 400.
        const QRect room = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        qInfo("%s: %d,%d %dx%d on %dx%d at %.0fx", qPrintable(window->objectName()), frame.x(), frame.y(),
              frame.width(), frame.height(), room.width(), room.height(), window->devicePixelRatioF());
        QVERIFY2(room.contains(frame), qPrintable(window->objectName()));
    }
    // The buttons of the dialog are on the screen.
    const QRect ok(d->cmdOK->mapToGlobal(QPoint(0, 0)), d->cmdOK->size());
    // A button's own position is relative to its parent, so it is mapped to screen coordinates
    // before being compared with the screen's room.
    const QRect cancel(d->cmdCancel->mapToGlobal(QPoint(0, 0)), d->cmdCancel->size());
    QVERIFY(d->screen()->availableGeometry().contains(ok));
    QVERIFY(d->screen()->availableGeometry().contains(cancel));
}

// Run at 1x (the design's places) and, as its own test, on a 1024 x 800 screen scaled by 2.
int main(int argc, char *argv[])
{
    // Declared before the application so that it is destroyed after it; the directory and the
    // screen file in it last for the whole run.
    QTemporaryDir configDir;
    // An unset or non-numeric variable reads as 0, which gives the plain run.
    if (qEnvironmentVariableIntValue("NIRP_TEST_SCALED") != 0) {
        const QString config = configDir.filePath(u"screens.json"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(R"({"screens": [{"name": "scaled", "x": 0, "y": 0, "width": 1024, "height": 800,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing writes out the buffered text, so the file is complete when the platform plugin
        // reads it.
        file.close();
        // Both variables are read while QApplication is being constructed, so they must be set
        // before it. That is why main is written out here.
        qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toLocal8Bit());
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QApplication app(argc, argv);
    TestReadability test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readability.moc"
