#pragma once

#include <QList>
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

// Records every box and answers questions from a list set in advance (Yes when the list runs out).
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString kind;
        QString title;
        QString text;
    };
    QList<Shown> shown;
    QList<Answer> answers;

    void information(QWidget *, const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("information"), title, text});
    }
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("warning"), title, text});
    }
    Answer question(QWidget *, const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("question"), title, text});
        return answers.isEmpty() ? Yes : answers.takeFirst();
    }
};
