#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop (which serves the simulated drive and the line) until
// the condition holds or the time is up. QTRY_* would sleep between looks,
// which holds back the timers and the line and so changes the very timing
// under test.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    look.start(2);
    if (!condition())
        loop.exec();
    return condition();
}
