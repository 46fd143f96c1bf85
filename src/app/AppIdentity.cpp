/*
 * Sets the application-wide names and puts off the window icon until a window has been painted. A
 * one-shot event filter waits for that paint. A zero timer then runs the icon lookup, followed by
 * the caller's own work, from the event loop.
 */
#include "AppIdentity.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

QIcon nirpIcon()
{
    return QIcon::fromTheme(QString::fromUtf16(IconName), QIcon(QString::fromUtf16(BuiltInIconPath)));
}

void setUpAppIdentity()
{
    QGuiApplication::setApplicationName(u"Nirp"_s);
    QGuiApplication::setApplicationVersion(QStringLiteral(NIRP_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromUtf16(DesktopFileName));
}

namespace {

// Watches one window for its first paint, then does its work once that paint is done, and goes.
class AfterFirstFrame final : public QObject
{
public:
    // The window is the parent, so this object is freed with it even if no paint ever comes.
    AfterFirstFrame(QWidget *window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The filter sees the event before the window paints, so work done right here would
            // delay that very frame.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void setIconAfterFirstFrame(QWidget *window, std::function<void()> then)
{
    new AfterFirstFrame(window, [then = std::move(then)] {
        QGuiApplication::setWindowIcon(nirpIcon());
        if (then)
            then();
    });
}
