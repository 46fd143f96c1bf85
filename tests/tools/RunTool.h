/*
 * Starts the tool as a child process and waits up to 60 seconds; exitCode stays -1 and both texts
 * stay empty unless the process ended normally in time.
 */
#pragma once

// Runs the nirp-voices tool built with the tests.

#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(NIRP_VOICES_BIN), args);
    ToolRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
