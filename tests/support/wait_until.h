#pragma once
// Bounded waits on the event loop: a test that waits for the program never
// waits longer than it says, and fails instead of hanging.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace testing_support {

// Runs the event loop until done holds or ms have passed; false when the time ran out.
inline bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace testing_support
