#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

QString titleOrApp(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// When the box closes, the keys go back to the window it was asked over; without a window manager (a bare X
// server) nothing else would give them back.
class KeysBackTo
{
public:
    explicit KeysBackTo(QWidget *parent) : m_window(parent ? parent->window() : nullptr) {}
    ~KeysBackTo()
    {
        if (m_window && m_window->isVisible())
            m_window->activateWindow();
    }
    KeysBackTo(const KeysBackTo &) = delete;
    KeysBackTo &operator=(const KeysBackTo &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

void QtMessageBoxes::information(QWidget *parent, const QString &title, const QString &text)
{
    const KeysBackTo back(parent);
    QMessageBox::information(parent, titleOrApp(title), text, QMessageBox::Ok);
}

void QtMessageBoxes::warning(QWidget *parent, const QString &title, const QString &text)
{
    const KeysBackTo back(parent);
    QMessageBox::warning(parent, titleOrApp(title), text, QMessageBox::Ok);
}

MessageBoxes::Answer QtMessageBoxes::question(QWidget *parent, const QString &title, const QString &text)
{
    const KeysBackTo back(parent);
    const auto b = QMessageBox::question(parent, titleOrApp(title), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Yes;
    if (b == QMessageBox::No)
        return No;
    return Cancel;
}
