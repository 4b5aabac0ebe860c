#include "platform/metadata/internal/session.h"

#include "platform/metadata/debug_log.h"
#include "platform/metadata/internal/library_words.h"

#include <exiv2/exiv2.hpp>

#include <functional>

namespace meta {
namespace internal {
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

std::mutex& sinkMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::function<void(const QString&)>& sink()
{
    static auto* function = new std::function<void(const QString&)>;
    return *function;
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

// Exiv2 writes its warnings to stderr by default; ours go to the debug sink.
void exiv2Log(int level, const char* text)
{
    const char* kind = level >= Exiv2::LogMsg::error ? "error" : level == Exiv2::LogMsg::warn ? "warning" : "info";
    QString line = QStringLiteral("Exiv2 %1: %2").arg(QLatin1String(kind), QString::fromUtf8(text));
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    debugLine(line);
}

void setUp()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(&lockXmp, &xmpMutex());
        Exiv2::LogMsg::setHandler(&exiv2Log);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        libraryWordsInEnglish();
    });
}

} // namespace

Session::Session()
{
    setUp();
    lock_ = std::unique_lock<std::mutex>(useMutex());
}

void debugLine(const QString& line)
{
    const std::lock_guard<std::mutex> guard(sinkMutex());
    if (sink())
        sink()(line);
}

} // namespace internal

void setDebugLog(std::function<void(const QString& line)> function)
{
    const std::lock_guard<std::mutex> guard(internal::sinkMutex());
    internal::sink() = std::move(function);
}

} // namespace meta
