#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Time as the line engine sees it. Production reads a monotonic clock; tests
// hand in a clock they move forward themselves, so a reply window or a quiet
// gap passes without anyone sleeping.
class LineClock {
public:
    virtual ~LineClock() = default;
    // Microseconds since some fixed start.
    virtual qint64 nowUs() const = 0;
    // Calls `wake` once, at `atUs` or soon after; replaces any earlier wake-up.
    virtual void wakeAt(qint64 atUs, std::function<void()> wake) = 0;
    virtual void cancelWake() = 0;
};

// The real clock: a monotonic timer and one precise single-shot timer.
class SteadyClock : public LineClock {
public:
    SteadyClock();

    qint64 nowUs() const override { return m_elapsed.nsecsElapsed() / 1000; }
    void wakeAt(qint64 atUs, std::function<void()> wake) override;
    void cancelWake() override { m_timer.stop(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_wake;
    qint64 m_wakeAtUs = -1;
};
