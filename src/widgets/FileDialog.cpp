/*
 * Asks for one existing file through Qt's modal file dialog.
 */
#include "FileDialog.h"

#include <QFileDialog>

QString QtFileDialog::getOpenFileName(QWidget *parent, const QStringList &filters, int selected)
{
    QFileDialog dlg(parent);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(filters);
    // selected counts from 1; value() yields an empty text for an index outside the list, where
    // operator[] would not be allowed.
    dlg.selectNameFilter(filters.value(selected - 1));
    if (dlg.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
