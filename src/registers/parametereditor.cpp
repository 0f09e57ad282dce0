/*
 * Handles typing and committing in the parameter boxes. GotFocus records a box's text and the
 * current tab, and CommitField checks a new value against both, putting the recorded text back on
 * refusal. StageField turns an accepted change into rebuilt write frames in MonitorTable and
 * queues their entries. Enter then confirms and sends the queue, or re-reads the page, and clears
 * the queue either way.
 */
#include "parametereditor.h"

#include "frames.h"
#include "lineengine.h"
#include "pagerefresh.h"
#include "prompter.h"
#include "valuecodec.h"

ParameterEditor::ParameterEditor(LineState& line, LineEngine& engine, RegisterTables& tables,
                                 PageRefresh& refresh, Prompter& prompter, ParameterView& view)
    : m_line(line), m_engine(engine), m_tables(tables), m_refresh(refresh), m_prompter(prompter),
      m_view(view) {}

int NextBox(int box, bool down) {
    const QList<int> cycle = BoxesOfTab(FieldOfBox(box).tab);
    const qsizetype at = cycle.indexOf(box);
    // Going up adds size − 1 so the modulo wraps backwards: on the speed page's thirteen boxes, up
    // from the first gives (0 + 12) % 13 = 12, the last box.
    const qsizetype step = down ? 1 : cycle.size() - 1;
    return cycle.at((at + step) % cycle.size());
}

// The tab must be a parameter page, 2 to 5; any other tab has no boxes.
int FirstBox(int tab) {
    return BoxesOfTab(tab).first();
}

int LastBox(int tab) {
    return BoxesOfTab(tab).last();
}

void ParameterEditor::GotFocus(int box) {
    SavedText = m_view.boxText(box);
    EditTab = m_view.currentTab();
}

void ParameterEditor::KeyDown(int box, Key key) {
    if (key == Key::Escape)
        m_view.focusTabStrip();
    else if (key == Key::Up || key == Key::Down)
        m_view.focusBox(NextBox(box, key == Key::Down));
}

bool ParameterEditor::KeyPress(int box, QChar character, const Caret& caret) {
    const ParameterField& field = FieldOfBox(box);
    switch (character.unicode()) {
    case '\r':
        enterKey(box);
        return false;
    case '\b':
        return true;
    case '.':
        return field.pointKey;
    case '-':
        return field.minusKey && acceptMinus(box, caret);
    // Any other character, letters and spaces included, is refused unless it is a digit.
    default:
        return character >= QLatin1Char('0') && character <= QLatin1Char('9');
    }
}

// A minus only goes at the very start, and only once.
bool ParameterEditor::acceptMinus(int box, const Caret& caret) const {
    // For "-5" with the caret at 0 and nothing selected, a second minus is refused; with both
    // characters selected it goes in, replacing them; a box holding just "-" takes no minus at
    // all.
    const QString text = m_view.boxText(box);
    if (caret.selectionStart >= 1)
        return false;
    if (text.size() > 1 && caret.selectionLength == 0 && text.startsWith(QLatin1Char('-')))
        return false;
    return text != QLatin1String("-");
}

void ParameterEditor::CommitField(int box) {
    if (!m_line.IsConnected) {
        m_prompter.message(QStringLiteral("錯誤訊息"),
                           QStringLiteral("請確定已連線。若未連線，請連線後再重執行此功能。"),
                           Prompter::Icon::Critical);
        return;
    }
    // Leaving a box by switching pages commits nothing.
    if (m_view.currentTab() != EditTab)
        return;
    ValueRejected = false;
    const int index = FieldIndex(box);
    const QString text = m_view.boxText(box);
    std::optional<QString> refusal;
    // An empty box is refused without a message.
    if (text.isEmpty()) {
        ValueRejected = true;
    } else if ((refusal = RangeRefusal(index, text))) {
        m_prompter.message(QStringLiteral("輸入錯誤"), *refusal, Prompter::Icon::Critical);
        ValueRejected = true;
    }
    if (ValueRejected) {
        if (box != kText5)
            RejectedIndex = index;
        // The caret stays in the box until it holds a valid value.
        m_view.setBoxText(box, SavedText);
        m_view.focusBox(box);
        return;
    }
    NewText = text.trimmed();
    // Right after a send the box still differs from SavedText, so staging it again would turn it
    // red and queue the sent value once more.
    if (!JustSent)
        StageField(box);
}

void ParameterEditor::StageField(int box) {
    const ParameterField& field = FieldOfBox(box);
    const int index = FieldIndex(box);
    QList<int> entries{field.lowEntry};
    if (field.highEntry)
        entries << field.highEntry;
    bool& edited = EditedFlags[static_cast<std::size_t>(index)];
    // Entries are queued, and the box turned red, only on the field's first change, so no entry is
    // queued twice; while the field is unstaged, a value equal to SavedText clears the red.
    if (!edited) {
        const bool changed = NewText != SavedText;
        m_view.setBoxRed(box, changed);
        if (changed) {
            PendingWrites << entries;
            edited = true;
        }
    }
    // A field staged before gets its frames rebuilt, so its latest value is sent.
    const WriteWords words = EncodeWriteWords(NewText, index);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        RegisterRecord& entry = m_tables.MonitorTable[entries.at(k)];
        // Word k belongs to entries[k]: the low entry first, then a two-register field's high
        // entry.
        entry.WriteFrame = FrameChecksum(entry.WritePrefix + words.at(static_cast<std::size_t>(k)));
    }
}

void ParameterEditor::enterKey(int box) {
    CommitField(box);
    // While a transfer owns the line nothing is sent, and what is staged
    // stays staged for a later Enter.
    if (m_line.SequenceRunning)
        return;
    // A refused value and a declined send both lead to a page re-read, which replaces the typed
    // values with ones read back.
    if (!ValueRejected &&
        m_prompter.confirm(QStringLiteral("傳送資料"), QStringLiteral("請確定是否要傳送?"),
                           Prompter::Icon::Warning)) {
        JustSent = true;
        sendStagedWrites();
    } else {
        m_refresh.RefreshPage(m_view.currentTab(), true);
    }
    // Staging is dropped whether or not anything was sent.
    dropStagedWrites();
}

void ParameterEditor::sendStagedWrites() {
    for (int entry : PendingWrites)
        m_engine.sendUnanswered(m_tables.MonitorTable[entry].WriteFrame);
}

void ParameterEditor::dropStagedWrites() {
    PendingWrites.clear();
    EditedFlags.fill(false);
    for (int box = 0; box <= kFieldCount; ++box)
        m_view.setBoxRed(box, false);
}
