#pragma once
// The engine's hold on Exiv2. Exiv2 0.27 is not safe to use from several
// threads at once: its XMP toolkit keeps process-wide namespace tables that a
// write deletes and registers again while a read on another thread may be
// using them. So every use of Exiv2 happens inside one Session, and sessions
// take turns across threads. Only the engine's own sources include this.
#include <QString>

#include <mutex>

namespace meta::internal {

class Session {
public:
    // Sets Exiv2 up on first use (XMP toolkit, log routing), then waits its turn.
    // Never nested: a second Session on the same thread would wait for ever.
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    std::unique_lock<std::mutex> lock_;
};

// Sends one line to the debug sink (see debug_log.h); safe on any thread.
void debugLine(const QString& line);

} // namespace meta::internal
