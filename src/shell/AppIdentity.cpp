/*
 * Gives the application its name, version, desktop file name and window icon, which comes from the
 * icon theme or else the built-in path.
 */
#include "AppIdentity.h"

#include <QGuiApplication>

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
    QGuiApplication::setWindowIcon(nirpIcon());
}
