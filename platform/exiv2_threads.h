#pragma once
// Exiv2 from several threads. Its XMP toolkit keeps process-wide tables: it is
// set up once, with a lock for its namespace registrations. That is not
// enough with Exiv2 0.27: writing XMP deletes and registers again every
// namespace a read on another thread may be using, and walks the namespace
// table such reads add to. So every use of Exiv2 holds Exiv2Lock for its
// whole duration; metadata work therefore takes turns across threads.
#include <mutex>

namespace plat {

// Sets Exiv2 up for use from several threads; only the first call does the work.
void ensureExiv2ThreadSafe();

// Held around every use of Exiv2, on any thread (not nested: a second lock
// on the same thread would wait for ever). Sets Exiv2 up first.
class Exiv2Lock {
public:
    Exiv2Lock();
    Exiv2Lock(const Exiv2Lock&) = delete;
    Exiv2Lock& operator=(const Exiv2Lock&) = delete;

private:
    std::unique_lock<std::mutex> lock_;
};

} // namespace plat
