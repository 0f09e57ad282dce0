/*
 * Stands in for the user's dialogs. message() and confirm() append to messages, while confirm()
 * and both file pickers take scripted answers in order.
 */
#pragma once

#include "prompter.h"

#include <QList>
#include <QStringList>

// Records every message and answers questions from a script.
class FakePrompter : public Prompter {
public:
    struct Message {
        QString title;
        QString text;
        Icon icon;
    };

    void message(const QString& title, const QString& text, Icon icon) override {
        messages << Message{title, text, icon};
    }
    bool confirm(const QString& title, const QString& text, Icon icon) override {
        messages << Message{title, text, icon};
        ++questions;
        // Once confirmAnswers runs out, every further question is answered no.
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString openFileName(const QString&, const QString&) override {
        // Both pickers draw from one shared queue, and an empty queue yields an empty QString.
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString saveFileName(const QString&, const QString&) override {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QList<Message> messages;
    QList<bool> confirmAnswers;
    int questions = 0;
    QStringList fileAnswers;
};
