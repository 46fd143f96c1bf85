#include "Fitting.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int NarrowestStretch = 66;
constexpr double SmallestPoints = 6.0;

int advance(const QFont &f, const QString &text)
{
    return QFontMetrics(f).horizontalAdvance(text);
}

} // namespace

QFont fittingFont(const QFont &base, const QString &text, int width, bool *fits)
{
    QFont f = base;
    const auto done = [&](bool ok) {
        if (fits)
            *fits = ok;
        return f;
    };
    if (advance(f, text) <= width)
        return done(true);
    // Narrower letters keep the height the layout was made for; they come before a smaller size.
    for (int stretch = 95; stretch >= NarrowestStretch; stretch -= 5) {
        f.setStretch(stretch);
        if (advance(f, text) <= width)
            return done(true);
    }
    const double start = base.pointSizeF() > 0 ? base.pointSizeF() : 8.0;
    for (double pt = start - 0.5; pt >= SmallestPoints; pt -= 0.5) {
        f.setPointSizeF(pt);
        if (advance(f, text) <= width)
            return done(true);
    }
    return done(false);
}

void keepInsideScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (room.contains(frame))
        return;
    // Right and bottom edges first, so that a window larger than the screen keeps its title bar in reach.
    QPoint at = frame.topLeft();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frame.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frame.height())));
    window->move(at);
}
