#pragma once

#include <QString>

class QWidget;

// The clock's modal message boxes, behind a seam so that tests answer them in advance.
class MessageBoxes
{
public:
    // Answers of the Yes/No/Cancel box, with the numbers the voice tests keep.
    enum Answer
    {
        Yes = 6,
        No = 7,
        Cancel = 2,
        Ok = 1
    };

    virtual ~MessageBoxes() = default;
    // Information icon and a single OK button. An empty title means the application's own title.
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // A single OK button with the warning icon.
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes, No and Cancel; returns Yes, No or Cancel.
    virtual Answer question(QWidget *parent, const QString &title, const QString &text) = 0;
};

class QtMessageBoxes final : public MessageBoxes
{
public:
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    Answer question(QWidget *parent, const QString &title, const QString &text) override;
};
