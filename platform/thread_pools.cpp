#include "platform/thread_pools.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

// Linux keeps a nice value per thread, addressed by the thread's id.
void lowerThisThread(int nice)
{
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), nice);
}

} // namespace

QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives as long as the program: workers may still run at exit
        p->setObjectName(QStringLiteral("decode"));
        const int threads = std::max(1, QThread::idealThreadCount());
        p->setMaxThreadCount(threads);
        // Every thread made now and lowered by its first task (all of them
        // held until each has started, so that each runs on a thread of its
        // own); none ever expires, so the pool never makes another.
        p->setExpiryTimeout(-1);
        struct Gate {
            QSemaphore started;
            QSemaphore go;
        };
        const auto gate = std::make_shared<Gate>();
        for (int i = 0; i < threads; ++i)
            p->start([gate] {
                lowerThisThread(kDecodeNice);
                gate->started.release();
                gate->go.acquire();
            });
        gate->started.acquire(threads);
        gate->go.release(threads);
        return p;
    }();
    return *pool;
}

QThreadPool& probePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("probe"));
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

QThreadPool& writePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("write"));
        p->setMaxThreadCount(16);
        return p;
    }();
    return *pool;
}

} // namespace plat
