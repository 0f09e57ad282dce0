#include "lineclock.h"

SteadyClock::SteadyClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_wake)
            m_wake();
    });
}

void SteadyClock::wakeAt(qint64 atUs, std::function<void()> wake) {
    m_wake = std::move(wake);
    // Every received character asks again for the end of the same reply
    // window; the timer already running for it stays as it is.
    if (m_timer.isActive() && atUs == m_wakeAtUs)
        return;
    m_wakeAtUs = atUs;
    // Timers count whole milliseconds: round up so the wake-up is never early.
    const qint64 waitUs = qMax<qint64>(0, atUs - nowUs());
    m_timer.start(int((waitUs + 999) / 1000));
}
