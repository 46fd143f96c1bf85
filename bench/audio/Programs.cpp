/*
 * Works out helper paths, whether a process has a library mapped, and the environment for started
 * clocks. The driver name is shared by the whole program and read on each clockEnvironment call,
 * so setClockDriver affects only environments built after it.
 */
#include "Programs.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

namespace nirpbench {

bool mapsLibrary(qint64 pid, const QByteArray &name)
{
    QFile f(u"/proc/"_s + QString::number(pid) + u"/maps"_s);
    // A maps file that can't be opened counts as "not mapped".
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(name);
}

QString helperPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(name);
}

namespace {
QString clockDriver = u"pulseaudio"_s;
} // namespace

void setClockDriver(const QString &driver)
{
    clockDriver = driver;
}

QProcessEnvironment clockEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // "default": SDL picks, as for the clock on a desktop.
    if (clockDriver == u"default"_s)
        env.remove(u"SDL_AUDIODRIVER"_s);
    else
        env.insert(u"SDL_AUDIODRIVER"_s, clockDriver);
    return env;
}

} // namespace nirpbench
