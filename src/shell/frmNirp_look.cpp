#include "frmNirp_look.h"

#include "ClickLabel.h"
#include "frmNirp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QFont designFont(const QStringList &families, double points, bool bold, bool italic)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void paintLabel(ClickLabel *l, QColor background, QColor text, bool border, Qt::Alignment align)
{
    QPalette p = l->palette();
    if (background.isValid()) {
        p.setColor(QPalette::Window, background);
        l->setAutoFillBackground(true);
    }
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
    if (border)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAlignment(align);
}

// A light design ground with dark text on it and on the buttons it holds, whatever the theme's text colour.
void paintBackground(QWidget *w, QColor background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Button, background);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

QFont japaneseSerifFont(double points, bool bold, bool italic)
{
    return designFont({u"MS PMincho"_s, u"MS P Mincho"_s, u"ＭＳ Ｐ明朝"_s, u"IPAPMincho"_s, u"Noto Serif CJK JP"_s,
                       u"Noto Serif"_s, u"DejaVu Serif"_s, u"serif"_s},
                      points, bold, italic);
}

QFont japaneseSansFont(double points, bool bold)
{
    return designFont({u"MS PGothic"_s, u"MS P Gothic"_s, u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s, u"Noto Sans CJK JP"_s,
                       u"Noto Sans"_s, u"DejaVu Sans"_s, u"sans-serif"_s},
                      points, bold, false);
}

void shrinkToFit(QLabel *label, double maxPoints)
{
    // "Time Interval  30min" is wider than its label at the window's own size; a smaller face keeps it whole.
    // The size is the largest in half points from maxPoints down to 5 at which the text fits (else 5). Each size
    // tried loads a face of its own, so the search starts where the width at maxPoints says it fits and
    // measures only the sizes next to that.
    constexpr double Smallest = 5.0;
    QFont f = label->font();
    const int room = label->contentsRect().width() - 2;
    const auto widthAt = [&](double pt) {
        f.setPointSizeF(pt);
        return QFontMetrics(f).horizontalAdvance(label->text());
    };
    const auto fits = [&](double pt) { return widthAt(pt) <= room; };
    const int widest = widthAt(maxPoints);
    double pt = maxPoints;
    if (widest > room) {
        const double guess = room > 0 ? std::floor(2.0 * maxPoints * room / widest) / 2.0 : Smallest;
        pt = std::max(Smallest, std::min(guess, maxPoints - 0.5));
        if (fits(pt)) {
            while (pt + 0.5 < maxPoints && fits(pt + 0.5))
                pt += 0.5;
        } else {
            while (pt - 0.5 >= Smallest && !fits(pt - 0.5))
                pt -= 0.5;
            pt = std::max(Smallest, pt - 0.5);
        }
    }
    f.setPointSizeF(pt);
    label->setFont(f);
}

void setControlFont(QWidget *client)
{
    // The controls are laid out for a small 8-point face; Qt's larger default would cut their captions.
    QFont small = client->font();
    small.setPointSizeF(8);
    client->setFont(small);
}

void applyWindowLook(frmNirp &w)
{
    const QColor white(255, 255, 255);
    const QColor blue(0, 0, 255);
    paintLabel(w.lblTime, white, blue, true, Qt::AlignCenter);
    w.lblTime->setFont(japaneseSerifFont(24, true, true));
    paintLabel(w.lblAMPM, white, blue, true, Qt::AlignLeft | Qt::AlignVCenter);
    w.lblAMPM->setFont(japaneseSerifFont(14.25, true, true));
    w.lblAMPM->setFixedSize(w.lblAMPM->sizeHint());
    paintLabel(w.lblTimeInterval, white, QColor(0, 0, 128), true, Qt::AlignCenter);
    // "Time Interval  1hour" is far wider than its label: narrower letters of the controls' height first.
    w.lblTimeInterval->setFittedFont(w.lblTimeInterval->font());
    paintLabel(w.lblTimeSchedule, white, Qt::black, true, Qt::AlignLeft | Qt::AlignVCenter);
    paintLabel(w.lblAlarmTime, white, QColor(255, 0, 0), true, Qt::AlignCenter);
    w.lblAlarmTime->setWordWrap(true);
    // The light blue text needs a dark ground to be read; the design leaves the label's ground open.
    paintLabel(w.lblLanguage, QColor(0, 0, 128), QColor(192, 192, 255), true, Qt::AlignCenter);

    w.cmdNowTime->setFont(japaneseSansFont(14.25, true));
    // The design's grey face with dark text in every theme, given as the palette a style sheet of that
    // background and colour makes (face, window and base; button, window and field text). A style sheet would
    // make that palette afresh at every paint, and the style caches the button's picture under each new palette,
    // so every press would leave pictures in the cache until it is full.
    QPalette grey = w.cmdNowTime->palette();
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base})
        grey.setColor(role, QColor(192, 192, 192));
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        grey.setColor(role, Qt::black);
    w.cmdNowTime->setPalette(grey);
    w.cmdAlarmStop->setFont(japaneseSansFont(24, true));
    w.cmdStopTest->setFont(japaneseSansFont(20.25, true));

    const QColor cyan(192, 255, 255);
    paintBackground(w.fraAlarmSet, cyan);
    paintBackground(w.chkAlarmOn, cyan);
    paintLabel(w.Label1, QColor(192, 255, 192), Qt::black, false, Qt::AlignCenter);
}
