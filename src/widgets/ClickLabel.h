#pragma once

#include <QFont>
#include <QLabel>

#include <optional>

// A label with a Click event. Through the accessibility interface it offers a press action, so that a
// screen reader or a test driver can click it like the mouse does.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    void click() { Q_EMIT clicked(); }

    // Takes the focus like a button: Space and Return perform the Click, and screen readers call it a button.
    void setPressable(bool on);
    bool isPressable() const { return m_pressable; }

    // Draws the text in the face from `design` down that fits the label's width (narrower, then smaller),
    // shortened in the middle only where none does. The text itself stays whole: it is what the code reads
    // back, the accessible name and, when shortened, the tooltip.
    void setFittedFont(const QFont &design);
    // The text as drawn: the whole text, or its shortened form.
    QString shownText() const;
    QFont shownFont() const;

    // Registers the accessibility factory for ClickLabel and the analog face; call once per application.
    static void installAccessibility();

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int textRoom() const;

    bool m_pressable = false;
    std::optional<QFont> m_design;
};
