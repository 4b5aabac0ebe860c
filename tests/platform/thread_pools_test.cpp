// The decode pool takes every core, each of its threads below the priority of
// the thread that asks (the interface), however much work it is given.
#include "platform/thread_pools.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <map>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int niceOfThisThread()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

TEST(DecodePool, EveryCoreDecodesBelowTheInterfacesPriority)
{
    const int interfaceNice = niceOfThisThread();
    if (interfaceNice >= plat::kDecodeNice)
        GTEST_SKIP() << "the tests already run at nice " << interfaceNice;
    QThreadPool& pool = plat::decodePool();
    const int threads = QThread::idealThreadCount();
    ASSERT_EQ(pool.maxThreadCount(), threads);

    QMutex mutex;
    std::map<long, int> niceByThread;
    const auto record = [&] {
        const long tid = long(::syscall(SYS_gettid));
        const int nice = niceOfThisThread();
        const QMutexLocker lock(&mutex);
        niceByThread[tid] = nice;
    };
    // First every thread at once (each task holds its thread until all have
    // started), then plenty of work of the usual kinds.
    QSemaphore started, go;
    for (int i = 0; i < threads; ++i)
        pool.start([&] {
            record();
            started.release();
            go.acquire();
        });
    ASSERT_TRUE(started.tryAcquire(threads, 30000));
    go.release(threads);
    // (Polled: waiting on a future may run its work on the waiting thread.)
    QList<int> work(20 * threads);
    const QFuture<void> mapped = QtConcurrent::map(&pool, work, [&](int&) { record(); });
    for (int i = 0; i < 4 * threads; ++i)
        pool.start(record);
    while (!mapped.isFinished() || pool.activeThreadCount() > 0)
        QThread::msleep(1);

    EXPECT_EQ(int(niceByThread.size()), threads); // a thread per core, never a new one
    for (const auto& [tid, nice] : niceByThread)
        EXPECT_EQ(nice, plat::kDecodeNice) << "thread " << tid;
    EXPECT_EQ(niceOfThisThread(), interfaceNice); // the asking thread keeps its own
}

} // namespace
