/*
 * Lays out a clock face in twips, turns its hands to a time text and paints the result scaled to
 * the widget. layoutFace has to run first: it stores the centre in the shared NirpState, and
 * DrawHands reads it from there to place the hands' free ends. The widget paints its own copy of
 * the geometry, so changes made by DrawHands show once they are passed to setGeometryData. Mouse
 * and keyboard end in the same clicked signal.
 */
#include "AnalogFace.h"

#include "NirpState.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The
// result has to fit 16 bits.
qint16 roundEven(double v)
{
    return qint16(std::nearbyint(v));
}

FaceCircle circle(QRect bounds, QColor border, QColor fill, int width = 1)
{
    return FaceCircle{bounds, border, fill, width};
}

} // namespace

// Positions are relative to the picture box, so its own left of 720 plays no part. A width of 1300
// gives a dial 1196 wide at 52,52 and a centre at 650,650.
FaceGeometry layoutFace(NirpState &state)
{
    FaceGeometry g;
    g.picture = PictureBoxTwips;
    const double W = g.picture.width();

    const int dialTop = int(std::nearbyint(0.04 * W));
    const int dialWidth = int(std::nearbyint(0.92 * W));
    const int dialLeft = int(std::nearbyint(0.5 * (W - dialWidth)));
    const int dialHeight = dialWidth;
    g.dial = circle(QRect(dialLeft, dialTop, dialWidth, dialHeight), QColor(0, 0, 192), QColor(128, 128, 255), 2);

    const QColor pink(255, 128, 255);
    const int mark = 120;
    const int dot = 160;
    const int markTop0 = dialTop;
    const int markTop1 = int(std::nearbyint(dialTop + 0.5 * dialHeight - 0.5 * mark));
    const int markTop2 = dialTop + dialHeight - mark;
    const int markTop3 = markTop1;
    const int dotTop = int(std::nearbyint(dialTop + 0.5 * dialHeight - 0.5 * dot));
    const int markLeft0 = int(std::nearbyint(dialLeft + 0.5 * dialWidth - 0.5 * mark));
    const int markLeft1 = dialLeft + dialWidth - mark;
    const int markLeft2 = markLeft0;
    const int markLeft3 = dialLeft;
    const int dotLeft = int(std::nearbyint(dialLeft + 0.5 * dialWidth - 0.5 * dot));

    // Clockwise from the top, then the centre dot.
    g.marks[0] = circle(QRect(markLeft0, markTop0, mark, mark), pink, pink);
    g.marks[1] = circle(QRect(markLeft1, markTop1, mark, mark), pink, pink);
    g.marks[2] = circle(QRect(markLeft2, markTop2, mark, mark), pink, pink);
    g.marks[3] = circle(QRect(markLeft3, markTop3, mark, mark), pink, pink);
    g.marks[4] = circle(QRect(dotLeft, dotTop, dot, dot), Qt::black, pink);

    const QPoint centre(int(std::nearbyint(markLeft0 + 0.5 * mark)), int(std::nearbyint(markTop1 + 0.5 * mark)));
    const QColor green(192, 255, 192);
    // Both ends start on the centre, so the hands have no length until DrawHands moves their `to`
    // ends.
    g.hands[0] = FaceLine{centre, centre, green, 6};
    g.hands[1] = FaceLine{centre, centre, green, 6};
    g.hands[2] = FaceLine{centre, centre, QColor(255, 0, 0), 2};

    // This must stay the same point as `centre` above, or the free ends would be computed around a
    // different pivot.
    state.FaceCenterX = roundEven(markLeft0 + 0.5 * mark);
    state.FaceCenterY = roundEven(markTop1 + 0.5 * mark);
    return g;
}

void DrawHands(NirpState &state, FaceGeometry &face, const QString &timeText)
{
    // In "AM 10:10:30" the minutes start at index 6 and the seconds are the last two characters;
    // unreadable digits count as 0.
    const int s = timeText.right(2).toInt();
    const int m = timeText.mid(6, 2).toInt();
    state.SecAngle = state.TwoPi * float(s) / 60.0f;
    state.MinAngle = state.TwoPi * float(m) / 60.0f;
    // The hour hand creeps with the minutes: 10:30 gives 300 + 15 = 315 degrees. An Hour12 of 12
    // is a full turn, the same direction as 0.
    state.HourAngle = float(state.Hour12) * state.TwoPi / 12.0f + state.MinAngle / 12.0f;

    const double W = face.dial.bounds.width();
    const double hourLength = 0.3 * W;
    const double otherLength = 0.45 * W;
    const auto freeEnd = [&](double length, float angle) {
        // Angles run clockwise from the top and y grows downwards, hence the subtracted cosine. At
        // 15 seconds the second hand ends at 1188,650.
        return QPoint(roundEven(state.FaceCenterX + length * std::sin(double(angle))),
                      roundEven(state.FaceCenterY - length * std::cos(double(angle))));
    };
    face.hands[0].to = freeEnd(hourLength, state.HourAngle);
    face.hands[1].to = freeEnd(otherLength, state.MinAngle);
    face.hands[2].to = freeEnd(otherLength, state.SecAngle);
    face.shownTime = timeText;
}

AnalogFace::AnalogFace(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Reached by Tab like a button, so that a screen reader can be taken to the time it shows.
    setFocusPolicy(Qt::StrongFocus);
}

QString AnalogFace::spokenTime() const
{
    const QString &t = m_face.shownTime;
    // "AM hh:mm:ss" has 11 characters; a text of another length, such as the empty one, is
    // returned unchanged.
    if (t.size() != 11)
        return t;
    return t.right(8) + QLatin1Char(' ') + t.left(2);
}

void AnalogFace::setGeometryData(const FaceGeometry &g)
{
    m_face = g;
    update();
}

void AnalogFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Twips to pixels: the widget is the picture box, so its width in pixels covers its width in twips.
    const double k = m_face.picture.width() > 0 ? double(width()) / m_face.picture.width() : 1.0;
    // One factor serves both axes, which keeps the dial round; pen widths are already pixels and
    // stay unscaled.
    const auto px = [k](QPoint t) { return QPointF(t.x() * k, t.y() * k); };
    const auto pxRect = [k](QRect r) { return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k); };
    const auto drawCircle = [&](const FaceCircle &c) {
        p.setPen(QPen(c.border, c.borderWidth));
        p.setBrush(c.fill);
        p.drawEllipse(pxRect(c.bounds));
    };
    const auto drawLine = [&](const FaceLine &l) {
        p.setPen(QPen(l.color, l.width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(px(l.from), px(l.to));
    };

    // Back to front: dial, minute hand, hour hand, hour marks, second hand, centre dot.
    drawCircle(m_face.dial);
    drawLine(m_face.hands[1]);
    drawLine(m_face.hands[0]);
    for (int i = 0; i < 4; ++i)
        drawCircle(m_face.marks[size_t(i)]);
    drawLine(m_face.hands[2]);
    drawCircle(m_face.marks[4]);
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        // Set after initFrom, which fills in the widget's full rectangle.
        o.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void AnalogFace::focusInEvent(QFocusEvent *e)
{
    // The focus frame is drawn in paintEvent, so gaining or losing focus needs a repaint.
    update();
    QWidget::focusInEvent(e);
}

void AnalogFace::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

void AnalogFace::keyPressEvent(QKeyEvent *e)
{
    // The keys that press a button perform the face's Click.
    if (!e->isAutoRepeat() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    // Repeats of a held key end up here, so holding Space clicks once.
    QWidget::keyPressEvent(e);
}

void AnalogFace::mouseReleaseEvent(QMouseEvent *e)
{
    // Releasing outside the face cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}
