#pragma once
// A heartbeat on the event loop: a timer that fires on every turn of the
// loop. The longest gap between two beats is how long painting and input had
// to wait.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class EventLoopHeartbeat {
public:
    EventLoopHeartbeat()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceBeat_.restart()); });
    }
    void start()
    {
        sinceBeat_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    qint64 longestGapMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer sinceBeat_;
    qint64 longest_ = 0;
};
