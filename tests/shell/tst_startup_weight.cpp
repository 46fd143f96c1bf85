// What the clock holds and loads before it is first asked to speak: the label face search, the menu bar's
// picture, the window icon and the sound library.
#include "AppIdentity.h"
#include "ClickLabel.h"
#include "ClockStyle.h"
#include "SdlClipDevice.h"
#include "SdlLibrary.h"
#include "frmNirp_look.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <link.h>

using namespace Qt::StringLiterals;

namespace {

// The paths of the shared objects loaded into this process whose path contains `part`.
QStringList loadedLibraries(const char *part)
{
    struct Search
    {
        const char *part;
        QStringList found;
    } search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, s->part) != nullptr)
                s->found << QString::fromLocal8Bit(info->dlpi_name);
            return 0;
        },
        &search);
    return search.found;
}

// The size the face search must arrive at: the largest in half points from maxPoints down to 5 at which the
// text fits, else 5.
double largestFitting(const QLabel &label, double maxPoints)
{
    QFont f = label.font();
    const int room = label.contentsRect().width() - 2;
    for (double pt = maxPoints; pt > 5.0; pt -= 0.5) {
        f.setPointSizeF(pt);
        if (QFontMetrics(f).horizontalAdvance(label.text()) <= room)
            return pt;
    }
    return 5.0;
}

} // namespace

class TestStartupWeight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void menuBarLoadsNoImagePlugin();
    void shrinkToFitFindsTheLargestSize_data();
    void shrinkToFitFindsTheLargestSize();
    void iconComesAfterTheFirstFrame();
    void soundLibraryOnlyWhenExpected();
};

void TestStartupWeight::initTestCase()
{
    // Nothing before this test case may have loaded an image plugin.
    QVERIFY2(loadedLibraries("/imageformats/").isEmpty(), qPrintable(loadedLibraries("/imageformats/").join(u' ')));
}

void TestStartupWeight::menuBarLoadsNoImagePlugin()
{
    installClockStyle();
    QMainWindow window;
    QMenuBar *bar = window.menuBar();
    bar->addMenu(u"File"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(loadedLibraries("/imageformats/"), QStringList());

    // The extension button's picture still draws, pointing right for a menu bar.
    const QIcon arrows = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QImage image = arrows.pixmap(QSize(16, 16)).toImage();
    QVERIFY(!image.isNull());
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                ++(x < image.width() / 2 ? left : right);
        }
    }
    QVERIFY(left > 0 && right > 0);
    // Every other picture is the style's own.
    QVERIFY(!QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).isNull());
}

void TestStartupWeight::shrinkToFitFindsTheLargestSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("fits as it is") << u"1min"_s << 200;
    QTest::newRow("just too wide") << u"Time Interval  1min"_s << 90;
    QTest::newRow("the label's own width") << u"Time Interval  30min"_s << 73;
    QTest::newRow("much too wide") << u"Time Interval  30min"_s << 40;
    QTest::newRow("fits at no size") << u"Time Interval  30min"_s << 8;
    QTest::newRow("no room at all") << u"Time Interval  1hour"_s << 2;
    QTest::newRow("no text") << QString() << 50;
    // Widths are not quite in proportion to the size; every width from tight to roomy.
    for (int width = 12; width <= 120; width += 3)
        QTest::addRow("30min in %d px", width) << u"Time Interval  30min"_s << width;
}

void TestStartupWeight::shrinkToFitFindsTheLargestSize()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QWidget parent;
    setControlFont(&parent);
    ClickLabel label(text, &parent);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setFixedSize(width, 17);
    const double expected = largestFitting(label, 8);
    shrinkToFit(&label, 8);
    QCOMPARE(label.font().pointSizeF(), expected);
}

void TestStartupWeight::iconComesAfterTheFirstFrame()
{
    QGuiApplication::setWindowIcon(QIcon());
    QWidget window;
    setIconAfterFirstFrame(&window);
    QVERIFY(QGuiApplication::windowIcon().isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
    QVERIFY(!QGuiApplication::windowIcon().pixmap(QSize(32, 32)).isNull());
}

void TestStartupWeight::soundLibraryOnlyWhenExpected()
{
    SdlClipDevice device;
    QVERIFY(!sdlLoaded());
    device.expectSoon();
    QTRY_VERIFY(sdlLoaded());
    device.expectSoon(); // again: nothing more happens
    QVERIFY(sdlLoaded());
}

QTEST_MAIN(TestStartupWeight)
#include "tst_startup_weight.moc"
