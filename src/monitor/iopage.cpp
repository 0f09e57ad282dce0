/*
 * Builds the I/O page as two frames, inputs then outputs, each with a name label and a state label
 * for every bit of its signal word. State labels are kept by their Label1 index: setSignal uses it
 * to show a decoded state, and showStatesNotCurrent walks all of them to grey them.
 */
#include "iopage.h"

#include "iosignals.h"
#include "monitorpage.h"
#include "valuelabel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

IoPage::IoPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(2)"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildFrame(tr("輸入信號"), InputSignals()), 1);
    layout->addWidget(buildFrame(tr("輸出信號"), OutputSignals()), 1);
    layout->setAlignment(Qt::AlignTop);
}

QWidget* IoPage::buildFrame(const QString& title, const SignalWord& word) {
    auto* frame = new QGroupBox(title, this);
    auto* grid = new QGridLayout(frame);
    for (int bit = 0; bit < word.bits.size(); ++bit) {
        const SignalRow& row = word.bits.at(bit);
        auto* name = new QLabel(SignalName(row), frame);
        auto* state = new ValueLabel(frame);
        // For example, inputs' bit 0 gets Label1(193) and bit 12 gets Label1(205).
        const int label = word.firstLabel + bit;
        state->setObjectName(QStringLiteral("Label1(%1)").arg(label));
        state->setAccessibleName(name->text().trimmed());
        state->setMinimumWidth(60);
        // Decoding an all-zero word and an all-one word gives this bit both its ON and its OFF
        // caption, so the label is sized for the wider of the two.
        state->fixSizeFor({DecodeSignals(word.entry, 0).value(bit).caption,
                           DecodeSignals(word.entry, ~0u).value(bit).caption},
                          name->sizeHint().height());
        state->setPaced(true);
        // Bits are listed in bit order, but row.row is the 1-based position on screen, so grid
        // rows follow row, not bit.
        grid->addWidget(name, row.row - 1, 0);
        grid->addWidget(state, row.row - 1, 1);
        m_states.insert(label, state);
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(word.bits.size(), 1);
    return frame;
}

void IoPage::showStatesNotCurrent() {
    for (ValueLabel* state : std::as_const(m_states)) {
        state->setCurrent(false);
        SetRed(state, false);
    }
}

void IoPage::setSignal(int label, const QString& caption, bool red) {
    if (ValueLabel* state = m_states.value(label)) {
        state->showValue(caption);
        SetRed(state, red);
    }
}
