/*
 * Implements the message boxes with QMessageBox's static functions, which block until the user
 * closes the box, and translates the button pressed into the interface's own answer numbers.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString titleOrApp(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

} // namespace

void QtMessageBoxes::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, titleOrApp(title), text, QMessageBox::Ok);
}

void QtMessageBoxes::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, titleOrApp(title), text, QMessageBox::Ok);
}

MessageBoxes::Answer QtMessageBoxes::question(QWidget *parent, const QString &title, const QString &text)
{
    const auto b = QMessageBox::question(parent, titleOrApp(title), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Yes;
    if (b == QMessageBox::No)
        return No;
    // Escape or closing the window ends here too, because QMessageBox reports its Cancel button
    // for both.
    return Cancel;
}
