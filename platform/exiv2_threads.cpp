#include "platform/exiv2_threads.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace plat {
namespace {

// Serialises the namespace registrations Exiv2 makes while it parses XMP.
// Never destroyed: pool threads may still parse while the program exits.
std::mutex& xmpMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

void lockXmp(void* data, bool lock)
{
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

void ensureExiv2ThreadSafe()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(&lockXmp, &xmpMutex()); });
}

} // namespace plat
