// Owner locks tell the files of a run that still goes on from those of one
// that has ended, whichever process looks.
#include "platform/owner_lock.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPrefix = QStringLiteral("QXRun-");

class OwnerLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QStringList locks() const { return QDir(dir.path()).entryList({QStringLiteral("*.lock")}, QDir::Files); }
    QTemporaryDir dir;
};

TEST_F(OwnerLockTest, AHeldLockListsItsFilesAndGoesWithItsOwner)
{
    auto lock = plat::OwnerLock::take(dir.path(), kPrefix);
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->addOwnedNames({QStringLiteral("QXFileList-1"), QStringLiteral("QXMAP-2")}));
    ASSERT_TRUE(lock->addOwnedNames({QStringLiteral("QXFileList-3")}));
    EXPECT_EQ(locks(), QStringList{QFileInfo(lock->path()).fileName()});
    EXPECT_TRUE(QFileInfo(lock->path()).fileName().startsWith(kPrefix + QString::number(QCoreApplication::applicationPid())));

    const plat::OwnerLock::Survey seen = plat::OwnerLock::survey(dir.path(), kPrefix);
    EXPECT_EQ(seen.liveOwned, (QStringList{"QXFileList-1", "QXMAP-2", "QXFileList-3"}));
    EXPECT_TRUE(seen.deadLocks.isEmpty());

    lock.reset();
    EXPECT_TRUE(locks().isEmpty());
}

TEST_F(OwnerLockTest, TwoOwnersInOneProcessAreTwoLocks)
{
    auto first = plat::OwnerLock::take(dir.path(), kPrefix);
    auto second = plat::OwnerLock::take(dir.path(), kPrefix);
    ASSERT_TRUE(first && second);
    first->addOwnedNames({QStringLiteral("a")});
    second->addOwnedNames({QStringLiteral("b")});
    QStringList owned = plat::OwnerLock::survey(dir.path(), kPrefix).liveOwned;
    owned.sort();
    EXPECT_EQ(owned, (QStringList{"a", "b"}));
}

// What a crash or a kill leaves: the file, and nobody holding it.
TEST_F(OwnerLockTest, ALockNobodyHoldsIsOfAnEndedRun)
{
    QFile left(dir.filePath(kPrefix + QStringLiteral("4242-7.lock")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("QXFileList-9\n");
    left.close();
    const plat::OwnerLock::Survey seen = plat::OwnerLock::survey(dir.path(), kPrefix);
    EXPECT_TRUE(seen.liveOwned.isEmpty());
    EXPECT_EQ(seen.deadLocks, QStringList{left.fileName()});
}

TEST_F(OwnerLockTest, ALockHeldByAnotherProcessIsLiveUntilItEnds)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock is not installed";
    const QString file = dir.filePath(kPrefix + QStringLiteral("1-1.lock"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("QXFileList-5\n");
    f.close();
    // One process, the one started, holds the lock (a shell that locks its
    // descriptor and then becomes `sleep`), so that killing it ends the hold.
    QProcess other;
    other.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9<\"$1\" && \"$2\" 9 && exec sleep 30"),
                                       QStringLiteral("sh"), file, flock});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return plat::OwnerLock::survey(dir.path(), kPrefix).liveOwned == QStringList{"QXFileList-5"}; }, 5000));

    other.kill(); // however it ends, the kernel lets go of the lock
    ASSERT_TRUE(other.waitForFinished(5000));
    // The flock child may still be on its way out, holding the descriptor a
    // moment after the shell is gone; the hold ends with the last of them.
    plat::OwnerLock::Survey seen;
    testing_support::waitUntil(
        [&] {
            seen = plat::OwnerLock::survey(dir.path(), kPrefix);
            return seen.liveOwned.isEmpty();
        },
        5000);
    EXPECT_TRUE(seen.liveOwned.isEmpty());
    EXPECT_EQ(seen.deadLocks, QStringList{file});
}

} // namespace
