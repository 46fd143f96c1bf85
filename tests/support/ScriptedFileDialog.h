#pragma once

#include "FileDialog.h"

#include <QString>
#include <QStringList>

// Answers the open dialog with `answer` and remembers the filters it was shown.
class ScriptedFileDialog final : public FileDialog
{
public:
    QString answer;
    QStringList lastFilters;
    QString lastSelectedFilter;
    QString getOpenFileName(QWidget *, const QStringList &filters, int selected) override
    {
        lastFilters = filters;
        lastSelectedFilter = filters.value(selected - 1);
        return answer;
    }
};
