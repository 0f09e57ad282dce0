#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QString>

// A label that shows a value beside a name (a monitor channel, a signal, an
// alarm-history row, a status panel). Its accessible name carries both, so
// a screen reader hears "現在速度值：1500" and not the name alone.
inline void NameValueLabel(QLabel* label, const QString& name) {
    label->setProperty("qxValueName", name);
    label->setAccessibleName(
        label->text().isEmpty()
            ? name
            : QCoreApplication::translate("SpokenLabel", "%1：%2").arg(name, label->text()));
}

inline void SetLabelValue(QLabel* label, const QString& value) {
    label->setText(value);
    NameValueLabel(label, label->property("qxValueName").toString());
}
