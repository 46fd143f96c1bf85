#include "frmLanSet.h"

#include "ComboAccessible.h"
#include "ComboText.h"
#include "Fitting.h"
#include "Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<int, 3> chkLeft{240, 2520, 4920};
constexpr std::array<int, 3> txtLeft{960, 3360, 5760};
constexpr std::array<int, 3> comboLeft{1800, 4200, 6600};
constexpr std::array<int, 3> folderHeaderLeft{840, 3240, 5640};
constexpr std::array<int, 3> typeHeaderLeft{1800, 4200, 6600};

int rowTop(int index)
{
    return 720 + 240 * (slotConst(index).row - 1);
}

int groupOf(int index)
{
    return slotConst(index).group - 1;
}

QFont boldFont(const QFont &base, qreal points)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(points);
    return f;
}

// The headers' text colours are the design's; their background is not, and is dark enough for both to read
// (WCAG AA) in any theme.
const QColor HeaderBackground(0, 0, 128);

void paintHeader(QLabel *l, const QColor &text)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, HeaderBackground);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

// The label's face narrowed (or made smaller) until its text fits inside its border. A bordered label indents
// its text by half an "x" on the aligned side; a fixed small indent leaves the letters more of the width.
void fitLabelText(QLabel *l)
{
    l->setIndent(2);
    const bool indented = (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)) != 0;
    l->setFont(fittingFont(l->font(), l->text(), l->contentsRect().width() - 2 - (indented ? l->indent() : 0)));
}

// The check box's tag fits beside its box.
void fitCheckBoxText(QCheckBox *c)
{
    const int box = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                    c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
    c->setFont(fittingFont(c->font(), c->text(), c->width() - box - 1));
}

// The client area: paints the grid lines behind the controls.
class LanSetClient final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = frmLanSet::LineWidthPixels;
        p.setPen(QPen(palette().color(QPalette::WindowText), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (const QLine &l : frmLanSet::gridLinesTwips())
            p.drawLine(QPoint(twipsToPixels(l.x1()), twipsToPixels(l.y1())),
                       QPoint(twipsToPixels(l.x2()), twipsToPixels(l.y2())));
        // The frame's border lies inside its bounds, as a drawn shape's does.
        const QRectF r = QRectF(twipsRect(frmLanSet::gridFrameTwips()));
        p.drawRect(r.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
};

} // namespace

QRect frmLanSet::chkLangSetTwips(int index)
{
    return QRect(chkLeft[size_t(groupOf(index))], rowTop(index), 735, 255);
}

QRect frmLanSet::txtLanFolderTwips(int index)
{
    return QRect(txtLeft[size_t(groupOf(index))], rowTop(index), 1215, 270);
}

QRect frmLanSet::Combo1Twips(int index)
{
    return QRect(comboLeft[size_t(groupOf(index))], rowTop(index), 630, 300);
}

QRect frmLanSet::Label1Twips(int group)
{
    return QRect(folderHeaderLeft[size_t(group)], 120, 855, 375);
}

QRect frmLanSet::Label2Twips(int group)
{
    return QRect(typeHeaderLeft[size_t(group)], 240, 495, 255);
}

QRect frmLanSet::cmdOKTwips()
{
    return QRect(4680, 3360, 975, 375);
}

QRect frmLanSet::cmdCancelTwips()
{
    return QRect(6000, 3360, 975, 375);
}

QList<QLine> frmLanSet::gridLinesTwips()
{
    return {QLine(120, 600, 7200, 600), QLine(2400, 0, 2400, 3240), QLine(4800, 0, 4800, 3240)};
}

QRect frmLanSet::gridFrameTwips()
{
    return QRect(120, 0, 7095, 3255);
}

frmLanSet::frmLanSet(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmLanSet"_s);
    setWindowTitle(u"Language Setting"_s);
    setModal(false);
    installComboAccessibility();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes exactly the menu bar plus the client area; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(u"menuBar"_s);
    // A global menu bar would take the menu out of the window and shift the layout.
    menuBar->setNativeMenuBar(false);
    // Alt+C closes the dialog from any of its controls; the caption shows and reads as "Close".
    mnuClose = menuBar->addAction(u"&Close"_s);
    mnuClose->setObjectName(u"mnuClose"_s);
    layout->setMenuBar(menuBar);

    client = new LanSetClient(this);
    client->setObjectName(u"client"_s);
    client->setFixedSize(twipsToPixels(ClientWidthTwips), twipsToPixels(ClientHeightTwips));
    // The rows are laid out for a small 8-point face; Qt's larger default would cut the tags.
    QFont rowFont = client->font();
    rowFont.setPointSizeF(8);
    client->setFont(rowFont);
    layout->addWidget(client);

    // Headers first: later siblings stack above earlier ones, and labels lie behind every other control.
    for (int g = 0; g < 3; ++g) {
        auto *folder = new QLabel(u"Folder"_s, client);
        folder->setObjectName(u"Label1_%1"_s.arg(g));
        folder->setFont(boldFont(client->font(), 12));
        folder->setFrameStyle(QFrame::Box | QFrame::Plain);
        paintHeader(folder, QColor(128, 255, 255));
        folder->setGeometry(twipsRect(Label1Twips(g)));
        fitLabelText(folder);
        Label1[size_t(g)] = folder;

        auto *type = new QLabel(u"type"_s, client);
        type->setObjectName(u"Label2_%1"_s.arg(g));
        type->setFont(boldFont(client->font(), 9));
        type->setFrameStyle(QFrame::Box | QFrame::Plain);
        type->setAlignment(Qt::AlignCenter);
        paintHeader(type, QColor(255, 192, 255));
        type->setGeometry(twipsRect(Label2Twips(g)));
        fitLabelText(type);
        Label2[size_t(g)] = type;
    }

    for (int i = 0; i < SlotCount; ++i) {
        const SlotConst &c = slotConst(i);
        const QString tag = QString::fromUtf16(c.tag);

        auto *chk = new QCheckBox(tag, client);
        chk->setObjectName(u"chkLangSet_%1"_s.arg(i));
        chk->setGeometry(twipsRect(chkLangSetTwips(i)));
        fitCheckBoxText(chk);
        // Named for the row it stands for: "Slot 2, English: enabled", "... folder", "... grammar type".
        const QString row = u"Slot %1, %2: "_s.arg(i).arg(QString::fromUtf16(c.key));
        chk->setAccessibleName(row + u"enabled"_s);
        chk->setToolTip(QString::fromUtf16(c.key));
        chkLangSet[size_t(i)] = chk;

        auto *txt = new QLineEdit(QString::fromUtf16(c.folder), client);
        txt->setObjectName(u"txtLanFolder_%1"_s.arg(i));
        txt->setAccessibleName(row + u"folder"_s);
        txt->setGeometry(twipsRect(txtLanFolderTwips(i)));
        txtLanFolder[size_t(i)] = txt;

        // Created after the folder box so that it covers the box's right end, which overlaps it.
        auto *type = new QComboBox(client);
        type->setObjectName(u"Combo1_%1"_s.arg(i));
        // The typed text is the type.
        makeEditableCombo(type);
        type->setEditText(QString::fromUtf16(c.type));
        setComboAccessibleName(type, row + u"grammar type"_s);
        type->setGeometry(twipsRect(Combo1Twips(i)));
        Combo1[size_t(i)] = type;
    }

    const QFont buttonFont = boldFont(client->font(), 12);
    cmdOK = new QPushButton(u"O.K."_s, client);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdCancel = new QPushButton(u"Cancel"_s, client);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setFont(buttonFont);
        // Neither button is a default button: Return in a folder box must not commit the table. Return on a
        // focused button presses that button, as Space does (keyPressEvent).
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    cmdOK->setGeometry(twipsRect(cmdOKTwips()));
    cmdCancel->setGeometry(twipsRect(cmdCancelTwips()));

    // The position is the window's outer top left corner on the screen.
    move(twipsToPixels(LeftTwips), twipsToPixels(TopTwips));
}

void frmLanSet::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Opened from the keyboard, the first row is where the keys go.
    if (!focusWidget())
        chkLangSet[0]->setFocus(Qt::ActiveWindowFocusReason);
    // The design's place, unless the window would reach past its screen there (a scaled screen).
    keepInsideScreen(this);
}

void frmLanSet::keyPressEvent(QKeyEvent *e)
{
    // Return comes here when a button that is not a default one leaves it.
    auto *button = qobject_cast<QPushButton *>(focusWidget());
    if (button && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmLanSet::setVisible(bool visible)
{
    const bool hadKeys = isActiveWindow();
    QDialog::setVisible(visible);
    // Closed by keys, the dialog hands them back to the window that opened it; without a window manager (a bare
    // X server) nothing else would, and the keys would go nowhere.
    if (!visible && hadKeys && parentWidget())
        parentWidget()->window()->activateWindow();
}
