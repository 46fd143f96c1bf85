#pragma once

// An X server of the test's (or benchmark's) own: Xvfb picks a free display and says which.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Starts Xvfb in `server`; the display name (":3"), or empty when Xvfb is not installed or did not start.
inline QString startXvfb(QProcess &server)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    // The server writes its display number to the descriptor named, here its stdout.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(10000))
        return {};
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    if (!number.contains('\n'))
        return {};
    return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

// Kills `process` at the end of the scope unless it has ended.
inline auto killAtScopeEnd(QProcess &process)
{
    return qScopeGuard([&process] {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    });
}
