// Reading photos ahead for the review window: each photo read once, results
// on the interface thread, a bounded number kept, and nothing stale after clear().
#include "platform/thread_pools.h"
#include "tests/support/wait_until.h"
#include "tools/review/ReviewPreloader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using review::ReviewFrame;
using review::ReviewPreloader;

struct CountingLoader {
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::shared_ptr<std::atomic<bool>> offMainThread = std::make_shared<std::atomic<bool>>(true);
    QThread* main = QThread::currentThread();

    ReviewPreloader::Loader loader() const
    {
        return [m = mutex, c = calls, off = offMainThread, mainThread = main](const QString& path, QSize box) {
            if (QThread::currentThread() == mainThread)
                *off = false;
            {
                QMutexLocker lock(m.get());
                c->append(path);
            }
            ReviewFrame f;
            f.path = path;
            f.box = box;
            f.photo.image = QImage(4, 4, QImage::Format_RGB32);
            return f;
        };
    }
    int count(const QString& path) const
    {
        QMutexLocker lock(mutex.get());
        return int(calls->count(path));
    }
};

const QSize kBox(800, 600);

TEST(ReviewPreloader, AFrameIsReadOnceOffTheInterfaceThreadAndAnnounced)
{
    ReviewPreloader preloader;
    CountingLoader counting;
    preloader.setLoader(counting.loader());
    QStringList ready;
    QObject::connect(&preloader, &ReviewPreloader::frameReady, [&](const QString& p) { ready << p; });

    EXPECT_EQ(preloader.frame(QStringLiteral("/p/a.jpg"), kBox), nullptr);
    EXPECT_EQ(preloader.frame(QStringLiteral("/p/a.jpg"), kBox), nullptr); // asked again while on the way
    ASSERT_TRUE(testing_support::waitUntil([&] { return !ready.isEmpty(); }));
    const ReviewFrame* frame = preloader.frame(QStringLiteral("/p/a.jpg"), kBox);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->path, QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(counting.count(QStringLiteral("/p/a.jpg")), 1);
    EXPECT_TRUE(*counting.offMainThread);
    EXPECT_EQ(ready, QStringList{QStringLiteral("/p/a.jpg")});
}

TEST(ReviewPreloader, ReadAheadStartsEachPhotoOnceAndAStepFindsItReady)
{
    ReviewPreloader preloader;
    CountingLoader counting;
    preloader.setLoader(counting.loader());
    const QStringList around = {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg")};
    preloader.readAhead(around, kBox);
    preloader.readAhead(around, kBox);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !preloader.isPending(QStringLiteral("/p/c.jpg"))
                                                        && !preloader.isPending(QStringLiteral("/p/b.jpg"))
                                                        && !preloader.isPending(QStringLiteral("/p/a.jpg")); }));
    EXPECT_NE(preloader.frame(QStringLiteral("/p/b.jpg"), kBox), nullptr);
    for (const QString& p : around)
        EXPECT_EQ(counting.count(p), 1) << p.toStdString();
    // A view a few per cent larger or smaller is served by the same picture;
    // a clearly different size is another picture.
    EXPECT_NE(preloader.frame(QStringLiteral("/p/b.jpg"), QSize(840, 570)), nullptr);
    EXPECT_EQ(preloader.frame(QStringLiteral("/p/b.jpg"), QSize(400, 300)), nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !preloader.isPending(QStringLiteral("/p/b.jpg")); }));
    EXPECT_EQ(counting.count(QStringLiteral("/p/b.jpg")), 2);
}

TEST(ReviewPreloader, KeepsAHandfulButNeverThePhotoShownOrItsNeighbours)
{
    ReviewPreloader preloader;
    CountingLoader counting;
    preloader.setLoader(counting.loader());
    preloader.setCapacity(3);
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths << QStringLiteral("/p/%1.jpg").arg(i);
    for (const QString& p : paths) {
        preloader.frame(p, kBox);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !preloader.isPending(p); }));
    }
    // The newest three remain.
    EXPECT_NE(preloader.frame(paths[7], kBox), nullptr);
    EXPECT_NE(preloader.frame(paths[6], kBox), nullptr);
    EXPECT_NE(preloader.frame(paths[5], kBox), nullptr);
    EXPECT_EQ(counting.count(paths[0]), 1);

    // Around photo 1: it and its neighbours stay while others come and go.
    preloader.readAhead({paths[1], paths[2], paths[0]}, kBox);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !preloader.isPending(paths[0]) && !preloader.isPending(paths[1])
                                                        && !preloader.isPending(paths[2]); }));
    EXPECT_NE(preloader.frame(paths[1], kBox), nullptr);
    EXPECT_NE(preloader.frame(paths[2], kBox), nullptr);
    EXPECT_NE(preloader.frame(paths[0], kBox), nullptr);
}

// A loader that reads nothing until the test opens its gate, and says when it began and ended.
struct GatedLoader {
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);

    ReviewPreloader::Loader loader() const
    {
        return [gate = gate, started = started, ended = ended](const QString& path, QSize box) {
            *started = true;
            gate->acquire();
            ReviewFrame f;
            f.path = path;
            f.box = box;
            f.photo.image = QImage(4, 4, QImage::Format_RGB32);
            *ended = true;
            return f;
        };
    }
};

// Lets the reads started end, then hands the interface thread what they posted.
void deliverLateResults()
{
    ASSERT_TRUE(plat::decodePool().waitForDone(30000));
    QCoreApplication::sendPostedEvents();
}

TEST(ReviewPreloader, WorkThatEndsAfterClearIsDropped)
{
    ReviewPreloader preloader;
    GatedLoader gated;
    preloader.setLoader(gated.loader());
    int ready = 0;
    QObject::connect(&preloader, &ReviewPreloader::frameReady, [&] { ++ready; });
    preloader.frame(QStringLiteral("/p/a.jpg"), kBox);
    ASSERT_TRUE(testing_support::waitUntil([&] { return gated.started->load(); }));
    preloader.clear();
    gated.gate->release();

    deliverLateResults();
    EXPECT_TRUE(gated.ended->load());
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(preloader.isPending(QStringLiteral("/p/a.jpg")));
}

TEST(ReviewPreloader, DestroyedWhileReadingNeitherWaitsNorHearsTheResult)
{
    GatedLoader gated;
    const auto openAtTheEnd = qScopeGuard([&] { gated.gate->release(); }); // never leaves a read blocked
    int ready = 0;
    {
        ReviewPreloader preloader;
        preloader.setLoader(gated.loader());
        QObject::connect(&preloader, &ReviewPreloader::frameReady, [&] { ++ready; });
        preloader.frame(QStringLiteral("/p/a.jpg"), kBox);
        ASSERT_TRUE(testing_support::waitUntil([&] { return gated.started->load(); }));
    }
    // Gone while the read still waits at its gate: the preloader did not wait for it.
    EXPECT_FALSE(gated.ended->load());
    gated.gate->release();

    deliverLateResults();
    EXPECT_TRUE(gated.ended->load());
    EXPECT_EQ(ready, 0);
}

} // namespace
