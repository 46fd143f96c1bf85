#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QString>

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
