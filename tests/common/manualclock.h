#pragma once

#include "lineclock.h"

#include <functional>

// A clock the test moves forward itself; a wake-up that falls due on the way
// runs at its own time.
class ManualClock : public LineClock {
public:
    qint64 nowUs() const override { return m_now; }
    void wakeAt(qint64 atUs, std::function<void()> wake) override {
        m_wakeAt = atUs;
        m_wake = std::move(wake);
    }
    void cancelWake() override { m_wake = nullptr; }

    // The time of the pending wake-up, or -1.
    qint64 nextWake() const { return m_wake ? m_wakeAt : -1; }

    void advanceTo(qint64 us) {
        while (m_wake && m_wakeAt <= us) {
            m_now = qMax(m_now, m_wakeAt);
            auto wake = std::exchange(m_wake, nullptr);
            wake();
        }
        m_now = qMax(m_now, us);
    }
    void advanceMs(double ms) { advanceTo(m_now + qint64(ms * 1000)); }

private:
    qint64 m_now = 0;
    qint64 m_wakeAt = -1;
    std::function<void()> m_wake;
};
