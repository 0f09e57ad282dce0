#include "qtprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

static QMessageBox::Icon toQt(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

void QtPrompter::message(const QString& title, const QString& text, Icon icon) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompter::confirm(const QString& title, const QString& text, Icon icon) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompter::openFileName(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, QString(), filter);
}

QString QtPrompter::saveFileName(const QString& title, const QString& filter) {
    QFileDialog dialog(m_parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the extension itself before it asks about replacing a
    // file, so the question names the file that will really be written.
    const auto followFilter = [&dialog](const QString& chosen) {
        dialog.setDefaultSuffix(FilterExtension(chosen).mid(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    followFilter(dialog.selectedNameFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString typed = dialog.selectedFiles().constFirst();
    const QString path = WithFilterExtension(typed, dialog.selectedNameFilter());
    // A dialog of the desktop's own may give the name back as typed; the
    // file it did not ask about is asked about here.
    if (path != typed && QFileInfo::exists(path) &&
        !confirm(title,
                 QCoreApplication::translate("QtPrompter", "%1 已經存在。\n要取代它嗎？")
                     .arg(QDir::toNativeSeparators(path)),
                 Icon::Warning))
        return {};
    return path;
}

QString FilterExtension(const QString& filter) {
    // "Name (*.a *.b)" or the bare patterns "*.a *.b".
    QString patterns = filter;
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open >= 0 && close > open)
        patterns = filter.mid(open + 1, close - open - 1);
    const QString first = patterns.split(u' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString extension = first.mid(1);
    const bool wildcard =
        extension.contains(u'*') || extension.contains(u'?') || extension.contains(u'[');
    return wildcard || extension.size() < 2 ? QString() : extension;
}

QString WithFilterExtension(const QString& name, const QString& filter) {
    if (name.isEmpty())
        return name;
    // A leading dot makes a hidden file, not an extension; a trailing one
    // stands for no extension at all.
    QString base = QFileInfo(name).fileName();
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    const bool trailingDot = name.endsWith(u'.');
    if (base.contains(u'.') && !trailingDot)
        return name;
    const QString extension = FilterExtension(filter);
    if (extension.isEmpty())
        return name;
    return (trailingDot ? name.chopped(1) : name) + extension;
}
