#include "parameterpages.h"

#include "parametereditor.h"
#include "parameterfields.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Page geometry is designed in twips, 15 to a pixel on a 96-dpi screen.
int px(int twips) {
    return (twips + 7) / 15;
}

constexpr int kRowHeight = 375;
constexpr int kHeaderTop = 480;
constexpr int kFirstRowTop = 840;
constexpr int kRowPitch = 360;

struct Column {
    int left;
    int width;
};
constexpr Column kNameColumn{960, 2535};
constexpr Column kBoxColumn{3480, 3255};
constexpr Column kRangeColumn{6720, 3375};

QFont boxFont() {
    QFont font(QStringLiteral("新細明體"), 12);
    // The Ming face's hairline strokes come out grey at this size unless
    // they are snapped to whole pixels; then values are as dark as labels.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont labelFont() {
    return QFont(QStringLiteral("標楷體"), 12);
}

void place(QWidget* widget, const Column& column, int top) {
    widget->setGeometry(px(column.left), px(top), px(column.width), px(kRowHeight));
}

QLabel* pageLabel(const QString& text, const QColor& background, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(labelFont());
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    return label;
}

// The columns were drawn for the Chinese names; a longer name (an English
// one) is cut short with "…" and shown whole as its tooltip.
void fitToColumn(QLabel* label, const Column& column) {
    const QString full = label->text();
    const int room = px(column.width) - 2 * label->margin() - label->frameWidth() * 2;
    const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, room);
    if (shown == full)
        return;
    label->setText(shown);
    label->setToolTip(full);
    label->setAccessibleName(full);
}

QString boxName(int box) {
    return box == kText5 ? QStringLiteral("Text5") : QStringLiteral("Text1(%1)").arg(box);
}

// Which frame of the Frame1 array holds each parameter tab.
int frameIndex(int tab) {
    constexpr int kFrames[4] = {0, 5, 3, 4};
    return kFrames[tab - 2];
}

bool isWindowSwitch(const QFocusEvent* event) {
    // Focus leaving for a message box or another window is not the user
    // leaving the box.
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

} // namespace

void InstallPageFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing")});
    QFont::insertSubstitutions(QStringLiteral("標楷體"),
                               {QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai")});
}

ParamBox::ParamBox(int box, QWidget* parent) : QLineEdit(parent), m_box(box) {
    setObjectName(boxName(box));
    setFont(boxFont());
    const ParameterField& field = FieldOfBox(box);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, PageDesign(field.tab).light);
    setPalette(palette);
    setRed(false);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_editor)
            m_editor->Changed();
    });
}

void ParamBox::setRed(bool red) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text,
                     red ? QColor(255, 0, 0) : QApplication::palette().color(QPalette::WindowText));
    setPalette(palette);
}

void ParamBox::takeFocus() {
    const auto focus = [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
        // An inactive window sends no focus event for the move.
        if (m_editor)
            m_editor->Entered(m_box);
    };
    if (m_inFocusOut)
        QTimer::singleShot(0, this, focus);
    else
        focus();
}

void ParamBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_editor && !isWindowSwitch(event))
        m_editor->Entered(m_box);
}

void ParamBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!m_editor || isWindowSwitch(event))
        return;
    m_inFocusOut = true;
    m_editor->Left(m_box);
    m_inFocusOut = false;
}

void ParamBox::mousePressEvent(QMouseEvent* event) {
    // A click into a box of an inactive window moves no focus by events.
    if (m_editor)
        m_editor->Entered(m_box);
    QLineEdit::mousePressEvent(event);
}

void ParamBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    selectAll();
}

void ParamBox::keyPressEvent(QKeyEvent* event) {
    if (!m_editor) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Keys reach the box the window remembers as focused even when the
    // window is not active and no focus event told the editor.
    m_editor->Entered(m_box);
    if (m_editor->editBox() != m_box)
        return; // the box before refused its value and kept the caret
    switch (event->key()) {
    case Qt::Key_Up:
        m_editor->KeyDown(m_box, ParameterEditor::Key::Up);
        return;
    case Qt::Key_Down:
        m_editor->KeyDown(m_box, ParameterEditor::Key::Down);
        return;
    case Qt::Key_Escape:
        m_editor->KeyDown(m_box, ParameterEditor::Key::Escape);
        return;
    default:
        break;
    }
    // Keys that type nothing (arrows, Home, Delete) move and edit as usual;
    // every character goes through the editor's filter.
    const QString text = event->text();
    if (text.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const Caret caret{hasSelectedText() ? selectionStart() : cursorPosition(),
                      int(selectedText().size())};
    if (m_editor->KeyPress(m_box, text.at(0), caret))
        QLineEdit::keyPressEvent(event);
}

ParameterPages::ParameterPages(QObject* parent) : QObject(parent) {}

QWidget* ParameterPages::buildPage(int tab, QWidget* parent) {
    const ParameterPageDesign& design = PageDesign(tab);
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(tr("參數設定"), page);
    frame->setObjectName(QStringLiteral("Frame1(%1)").arg(frameIndex(tab)));
    // All four frames carry the same caption; the page's name tells them apart.
    frame->setAccessibleName(FieldText(design.frameName));
    layout->addWidget(frame);

    const QList<int> boxes = BoxesOfTab(tab);
    frame->setMinimumSize(px(kRangeColumn.left + kRangeColumn.width + 480),
                          px(kFirstRowTop + kRowPitch * int(boxes.size()) + 240));
    place(pageLabel(FieldText(design.nameHeader), design.strong, frame), kNameColumn, kHeaderTop);
    place(pageLabel(tr("輸入值"), design.strong, frame), kBoxColumn, kHeaderTop);
    place(pageLabel(tr("輸入範圍"), design.strong, frame), kRangeColumn, kHeaderTop);

    for (int row = 0; row < boxes.size(); ++row) {
        const int number = boxes.at(row);
        const ParameterField& field = FieldOfBox(number);
        const int top = kFirstRowTop + row * kRowPitch;
        auto* name = pageLabel(FieldText(field.name), design.light, frame);
        auto* box = new ParamBox(number, frame);
        auto* range = pageLabel(QString::fromUtf8(field.rangeLabel), design.light, frame);
        name->setBuddy(box);
        box->setAccessibleName(name->text());
        box->setAccessibleDescription(tr("輸入範圍 %1").arg(range->text().trimmed()));
        fitToColumn(name, kNameColumn);
        place(name, kNameColumn, top);
        place(box, kBoxColumn, top);
        place(range, kRangeColumn, top);
        m_boxes[static_cast<std::size_t>(number)] = box;
    }
    return page;
}

QProgressBar* ParameterPages::buildProgressBar(QWidget* parent) {
    m_progress = new QProgressBar(parent);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setAccessibleName(tr("參數讀取進度"));
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);
    return m_progress;
}

void ParameterPages::setEditor(ParameterEditor* editor) {
    for (ParamBox* box : m_boxes)
        if (box)
            box->setEditor(editor);
}
