// The turn queue on its own: which photos it holds (for the commands that
// must not delete or rename them meanwhile), under any of their names, until
// each is done or the queue is stopped.
#include "mainwindow/GiroFotos.h"
#include "tests/support/file_checks.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using testing_support::waitUntil;

// Turns that wait, each, until the test lets one more through.
class Gate {
public:
    GiroFotos::Foto pass(const QString& path)
    {
        std::unique_lock<std::mutex> hold(lock_);
        opened_.wait(hold, [&] { return allowed_ > 0; });
        --allowed_;
        GiroFotos::Foto foto;
        foto.path = path;
        return foto;
    }
    void letThrough(int count)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            allowed_ += count;
        }
        opened_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    int allowed_ = 0;
};

TEST(GiroFotos, IncludesEveryPhotoWaitingOrBeingTurnedUnderAnyOfItsNames)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    const QString b = dir.filePath(QStringLiteral("b.jpg"));
    const QString c = dir.filePath(QStringLiteral("c.jpg"));
    const QString link = dir.filePath(QStringLiteral("enlace.jpg"));
    for (const QString& path : {a, b, c})
        ASSERT_TRUE(testing_support::writeBytes(path, "jpeg"));
    ASSERT_TRUE(QFile::link(a, link));

    Gate gate;
    GiroFotos giros;
    giros.trabajo = [&](const QString& path, int, bool) { return gate.pass(path); };
    int done = 0;
    giros.hecha = [&](const GiroFotos::Foto&) { ++done; };
    giros.anade({a, b}, 1, false, {});
    giros.anade({a}, 1, false, {}); // the same photo asked for once more

    // `a` is being turned, `b` and `a` again wait.
    const auto included = [&](const QStringList& paths) {
        QList<bool> out;
        for (const QString& path : paths)
            out.append(giros.incluye(path));
        return out;
    };
    const QStringList names{a, b, c, link};
    EXPECT_EQ(included(names), (QList<bool>{true, true, false, true}));

    // The first `a` is done: it still waits in the second request.
    gate.letThrough(1);
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(included(names), (QList<bool>{true, true, false, true}));

    // `b` is done: only the second `a` is left.
    gate.letThrough(1);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(included(names), (QList<bool>{true, false, false, true}));

    gate.letThrough(1);
    ASSERT_TRUE(waitUntil([&] { return !giros.ocupada(); }));
    EXPECT_EQ(included(names), (QList<bool>{false, false, false, false}));

    // Stopped: the photo being turned is finished, the others dropped, and
    // none of them is held any more.
    giros.anade({b, c, link}, 1, false, {});
    EXPECT_EQ(included(names), (QList<bool>{true, true, true, true}));
    gate.letThrough(1);
    giros.detiene();
    EXPECT_FALSE(giros.ocupada());
    EXPECT_EQ(included(names), (QList<bool>{false, false, false, false}));
}

} // namespace
