#pragma once
// Waiting on the event loop for a signal, within a time limit: for callers
// (tests, command-line runs) that want a background job's end.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace plat {

// Runs a local event loop until `sender` emits `signal` or timeoutMs have
// passed; a negative timeout waits as long as it takes.
template <typename Sender, typename Signal>
void waitForSignal(const Sender* sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }
    loop.exec();
}

} // namespace plat
