#include "ClockStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// Two chevrons pointing right (or down), in the palette's button text colour, at any size.
class ChevronsEngine final : public QIconEngine
{
public:
    explicit ChevronsEngine(bool down) : m_down(down) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF box(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side, side);
        QPainterPath path;
        for (const qreal at : {0.25, 0.5}) {
            // One chevron: from the upper arm through the tip to the lower arm, in a unit square.
            const QPointF arm1(at, 0.25), tip(at + 0.25, 0.5), arm2(at, 0.75);
            const auto place = [&](QPointF p) {
                if (m_down)
                    p = QPointF(p.y(), p.x());
                return QPointF(box.left() + p.x() * box.width(), box.top() + p.y() * box.height());
            };
            path.moveTo(place(arm1));
            path.lineTo(place(tip));
            path.lineTo(place(arm2));
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QGuiApplication::palette().color(group, QPalette::ButtonText), qMax(1.0, side / 10),
                             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
        painter->restore();
    }

    QIconEngine *clone() const override { return new ChevronsEngine(m_down); }

private:
    bool m_down;
};

} // namespace

QIcon ClockStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
        return QIcon(new ChevronsEngine(which == SP_ToolBarVerticalExtensionButton));
    return QProxyStyle::standardIcon(which, option, widget);
}

void installClockStyle()
{
    // The proxy takes the current style over, so QApplication does not delete it when the proxy replaces it.
    QApplication::setStyle(new ClockStyle(QApplication::style()));
}
