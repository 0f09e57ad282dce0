#pragma once

#include "prompter.h"

#include <QStringList>

// The console's answers to the questions the sequences ask: file dialogs are
// answered with the path from the command line, confirmations with yes (a
// limited number of times), and critical messages are kept so the command
// can end with the right exit code.
class ConsolePrompter : public Prompter {
public:
    void setPath(const QString& path) { m_path = path; }
    // How many more confirmations are answered yes; every later one is no.
    void setConfirmations(int yes) { m_confirmations = yes; }

    void message(const QString&, const QString& text, Icon icon) override {
        if (icon == Icon::Critical)
            m_critical << text;
    }
    bool confirm(const QString&, const QString&, Icon) override {
        if (m_confirmations <= 0)
            return false;
        --m_confirmations;
        return true;
    }
    QString openFileName(const QString&, const QString&) override { return m_path; }
    QString saveFileName(const QString&, const QString&) override { return m_path; }

    const QStringList& criticalMessages() const { return m_critical; }

private:
    QString m_path;
    int m_confirmations = 1'000'000;
    QStringList m_critical;
};
