#include "platform/thread_pools.h"

#include <QThread>

#include <algorithm>

namespace plat {

QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives as long as the program: workers may still run at exit
        p->setObjectName(QStringLiteral("decode"));
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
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
