/*
 * A dialog for choosing the device behind COM1 and COM2. The port table and both combo boxes are
 * filled from one listing taken from the `PortLister`; the same listing later supplies identities
 * in `changedChoice`. `m_current` is a copy of the assignment when the dialog opened and is what a
 * choice counts as unchanged against. The lister is held by reference and must outlive the dialog.
 */
#include "portsettingsdialog.h"

#include "portmap.h"
#include "portsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PortSettingsDialog::PortSettingsDialog(const PortLister& lister, const PortAssignment& current,
                                       QWidget* parent)
    : QDialog(parent), m_lister(lister), m_current(current) {
    setObjectName(QStringLiteral("PortSettings"));
    setWindowTitle(QStringLiteral("通訊埠設定"));
    auto* layout = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("PortList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(PortColumnTitles());
    m_list->setAccessibleName(QStringLiteral("序列埠清單"));
    layout->addWidget(m_list, 1);
    auto* refreshButton = new QPushButton(QStringLiteral("重新整理"), this);
    refreshButton->setObjectName(QStringLiteral("Refresh"));
    connect(refreshButton, &QPushButton::clicked, this, &PortSettingsDialog::refresh);
    layout->addWidget(refreshButton, 0, Qt::AlignLeft);

    auto* form = new QFormLayout;
    for (int number : {1, 2}) {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("%1Device").arg(PortCaption(number)));
        // Editable with `NoInsert`, so a typed path stays as the box's text without being added to
        // the list. This is how an unlisted path can be chosen.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(24);
        form->addRow(QStringLiteral("%1：").arg(PortCaption(number)), box);
        m_boxes[number - 1] = box;
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Filling the lists clears the boxes, so the current paths must be set after it or they would
    // be wiped.
    listPorts();
    for (int number : {1, 2})
        m_boxes[number - 1]->setEditText(m_current.identity(number).path);
    resize(640, 360);
}

void PortSettingsDialog::refresh() {
    // The user's typing survives a refresh.
    const QString texts[2] = {m_boxes[0]->currentText(), m_boxes[1]->currentText()};
    listPorts();
    for (int i = 0; i < 2; ++i)
        m_boxes[i]->setEditText(texts[i]);
}

void PortSettingsDialog::listPorts() {
    // `m_ports` is replaced on every listing, so `changedChoice` matches against the latest one.
    m_ports = m_lister.ports();
    m_list->clear();
    for (const PortInfo& port : m_ports)
        m_list->addTopLevelItem(new QTreeWidgetItem(PortRow(port)));
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    for (QComboBox* box : m_boxes) {
        box->clear();
        for (const PortInfo& port : m_ports)
            box->addItem(port.path);
    }
}

QComboBox* PortSettingsDialog::deviceBox(int number) const {
    // Any number other than 2 gets COM1's box.
    return m_boxes[number == 2 ? 1 : 0];
}

std::optional<PortIdentity> PortSettingsDialog::changedChoice(int number) const {
    // Surrounding spaces are ignored. A box left empty counts as no change, not as taking the
    // port's device away.
    const QString path = deviceBox(number)->currentText().trimmed();
    // Unchanged, what is known about the device (its serial number) is kept
    // even when the adapter is not plugged in just now.
    if (path.isEmpty() || path == m_current.identity(number).path)
        return std::nullopt;
    // The identity is built by `IdentityOfPath` from the chosen path and the ports of the last
    // listing.
    return IdentityOfPath(path, m_ports);
}
