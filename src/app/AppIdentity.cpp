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

// Watches one window for its first paint, then sets the icon once that paint is done, and goes.
class IconAfterFirstFrame final : public QObject
{
public:
    explicit IconAfterFirstFrame(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::setWindowIcon(nirpIcon());
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void setIconAfterFirstFrame(QWidget *window)
{
    new IconAfterFirstFrame(window);
}
