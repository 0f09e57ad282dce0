/*
 * Every few seconds while a port is open, compares the line engine's counters with the previous
 * look and, when characters came but no usable reply did, emits a note saying why. A port change
 * resets the baseline and the note, and a reply withdraws it.
 */
#include "linediagnosis.h"

#include "serialsession.h"

LineDiagnosis::LineDiagnosis(const LineEngine& engine, SerialSession& session, QObject* parent)
    : QObject(parent), m_engine(engine) {
    Timer.setObjectName(QStringLiteral("LineDiagnosisTimer"));
    Timer.setInterval(kLookIntervalMs);
    connect(&Timer, &QTimer::timeout, this, &LineDiagnosis::Tick);
    connect(&session, &SerialSession::selectionChanged, this, &LineDiagnosis::onSelectionChanged);
}

// A port opened is a new connection with a clean slate; a port closed takes
// its note with it.
void LineDiagnosis::onSelectionChanged(int openPort) {
    // The current counters become the baseline, so the first look after opening sees nothing from
    // an earlier port.
    m_last = m_engine.counters();
    m_told = false;
    setNoted(std::nullopt);
    if (openPort != 0)
        Timer.start();
    else
        Timer.stop();
}

void LineDiagnosis::Tick() {
    const LineCounters now = m_engine.counters();
    LineCounters seen;
    seen.received = now.received - m_last.received;
    seen.replies = now.replies - m_last.replies;
    seen.echoes = now.echoes - m_last.echoes;
    seen.unusable = now.unusable - m_last.unusable;
    m_last = now;
    if (seen.replies > 0) {
        setNoted(std::nullopt);
        return;
    }
    // Once told, no further note comes on this connection, even after a reply has withdrawn it.
    if (m_told || LineNote(seen).isEmpty())
        return;
    m_told = true;
    setNoted(seen);
}

QString LineDiagnosis::note() const {
    // Built anew from the stored counters, so the text follows whichever translator is installed
    // at the time of the call.
    return m_noted ? LineNote(*m_noted) : QString();
}

void LineDiagnosis::setNoted(std::optional<LineCounters> seen) {
    if (!seen && !m_noted)
        return;
    m_noted = seen;
    emit noteChanged(note());
}

QString LineNote(const LineCounters& seen) {
    if (seen.replies > 0 || seen.received == 0)
        return {};
    // For example, a look that saw 40 characters, 5 echoes, no replies and nothing unusable gives
    // the echo-only note.
    if (seen.echoes > 0 && seen.unusable == 0)
        return LineDiagnosis::tr("驅動器沒有回覆：只收到送出命令的回音。");
    if (seen.unusable > 0 && seen.echoes == 0)
        return LineDiagnosis::tr("驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。");
    if (seen.unusable > 0)
        return LineDiagnosis::tr("驅動器沒有可用的回覆：只收到送出命令的回音，"
                                 "以及不符合回覆格式的資料。");
    return LineDiagnosis::tr("驅動器沒有可用的回覆：收到了資料，但沒有完整的回覆。");
}
