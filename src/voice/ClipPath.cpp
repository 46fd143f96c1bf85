#include "ClipPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString hostPathOf(const QString &clipPath)
{
    QString host = clipPath;
    host.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return host;
}

QString resolveClipFile(const QString &clipPath)
{
    const QString host = hostPathOf(clipPath);
    if (host.isEmpty() || QFileInfo::exists(host))
        return host;

    // Walk the components, matching each against its directory's entries regardless of case.
    const bool absolute = host.startsWith(QLatin1Char('/'));
    const QStringList parts = host.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        QString match;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            match = part;
        } else {
            const QDir::Filters filter =
                (i + 1 < parts.size() ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
            const QStringList entries = dir.entryList(filter, QDir::Name);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
            }
        }
        if (match.isEmpty())
            return host;
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += match;
    }
    return current.isEmpty() ? host : current;
}
