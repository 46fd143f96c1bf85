#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file-open dialog, behind a seam. Returns the chosen path, or an empty text when cancelled.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
    // filters: one "Label (pattern)" text per entry; selected: 1-based index of the preselected filter.
    virtual QString getOpenFileName(QWidget *parent, const QStringList &filters, int selected) = 0;
};

class QtFileDialog final : public FileDialog
{
public:
    QString getOpenFileName(QWidget *parent, const QStringList &filters, int selected) override;
};
