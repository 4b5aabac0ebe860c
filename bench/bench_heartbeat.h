#pragma once
// A heartbeat on the event loop: a timer that fires on every turn of the
// loop, or every `intervalMs` where the loop's own thread must not take a
// core from the work being measured. The longest delay of a beat is how long
// painting and input had to wait.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class EventLoopHeartbeat {
public:
    explicit EventLoopHeartbeat(int intervalMs = 0)
        : intervalMs_(intervalMs)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceBeat_.restart()); });
    }
    void start()
    {
        sinceBeat_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    qint64 longestGapMs() const { return std::max<qint64>(0, longest_ - intervalMs_); }

private:
    int intervalMs_;
    QTimer timer_;
    QElapsedTimer sinceBeat_;
    qint64 longest_ = 0;
};
