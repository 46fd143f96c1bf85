#pragma once

#include <QLabel>

// A label with a Click event. Through the accessibility interface it offers a press action, so that a
// screen reader or a test driver can click it like the mouse does.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    void click() { Q_EMIT clicked(); }

    // Registers the accessibility factory for ClickLabel and the analog face; call once per application.
    static void installAccessibility();

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};
