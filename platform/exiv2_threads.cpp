#include "platform/exiv2_threads.h"

#include <exiv2/exiv2.hpp>

namespace plat {
namespace {

// Never destroyed: pool threads may still read metadata while the program exits.
std::mutex& xmpMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::mutex& useMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Serialises the namespace registrations the XMP toolkit makes.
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

Exiv2Lock::Exiv2Lock()
{
    ensureExiv2ThreadSafe();
    lock_ = std::unique_lock<std::mutex>(useMutex());
}

} // namespace plat
