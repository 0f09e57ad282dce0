#pragma once

#include <QString>

// Every question or message to the user goes through here, so the logic can
// be run by tests with a scripted fake.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Prompter() = default;

    // A modal message with a single OK button.
    virtual void message(const QString& title, const QString& text, Icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& title, const QString& text, Icon icon) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter) = 0;
};
