// Copies that are checked before anything relies on them: a copy damaged
// between writing and checking is never named, a source that changed after
// its copy is not deleted, and a read-only source stays (also for root). A
// source another program holds a lease on is copied once it lets go.
#include "platform/verified_copy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class VerifiedCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath(QStringLiteral("IMG_0001.CR2"));
        dst = dir.filePath(QStringLiteral("out/IMG_0001.CR2"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(9 << 20, 'a') + QByteArray("end")); // more than two chunks
    }

    QStringList outFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString src, dst;
};

TEST_F(VerifiedCopyTest, CopyDamagedBeforeItsCheckIsNeverNamed)
{
    plat::PendingCopy pending;
    const plat::VerifiedCopy written = plat::writeCopy(src, dst, {}, &pending);
    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(written.bytes, (9 << 20) + 3);
    ASSERT_TRUE(plat::isTempFileName(QFileInfo(QFile::decodeName(pending.temp.path())).fileName()));
    // Something else writes into the temporary file.
    {
        QFile tamper(QFile::decodeName(pending.temp.path()));
        ASSERT_TRUE(tamper.open(QIODevice::ReadWrite));
        tamper.seek(5 << 20);
        tamper.write("zz");
    }
    const plat::VerifiedCopy committed = plat::commitCopy(pending, {}, true);
    EXPECT_EQ(committed.status, plat::CopyStatus::VerifyFailed);
    EXPECT_FALSE(QFileInfo::exists(dst));
    EXPECT_TRUE(outFiles().isEmpty()); // the temporary file went too
}

TEST_F(VerifiedCopyTest, AbandonedCopyLeavesNothing)
{
    {
        plat::PendingCopy pending;
        ASSERT_TRUE(plat::writeCopy(src, dst, {}, &pending).ok());
        EXPECT_EQ(outFiles().size(), 1);
    }
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(VerifiedCopyTest, SourceChangedAfterItsCopyIsNotDeleted)
{
    const plat::VerifiedCopy copy = plat::copyFileVerified(src, dst);
    ASSERT_TRUE(copy.ok());
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    QString why;
    EXPECT_EQ(plat::removeCopiedSource(src, copy.source, &why), plat::RemoveStatus::Changed);
    EXPECT_TRUE(QFileInfo::exists(src));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(VerifiedCopyTest, ReadOnlySourceIsNotDeletedEvenByRoot)
{
    const plat::VerifiedCopy copy = plat::copyFileVerified(src, dst);
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0444), 0);
    EXPECT_EQ(plat::removeCopiedSource(src, copy.source), plat::RemoveStatus::ReadOnly);
    EXPECT_TRUE(QFileInfo::exists(src));
    ::chmod(QFile::encodeName(src).constData(), 0644);
    EXPECT_EQ(plat::removeCopiedSource(src, copy.source), plat::RemoveStatus::Removed);
    EXPECT_FALSE(QFileInfo::exists(src));
}

TEST_F(VerifiedCopyTest, CancelBetweenChunksLeavesNothing)
{
    std::atomic<bool> cancel{false};
    plat::CopyControl control;
    control.cancel = &cancel;
    control.progress = [&](qint64) { cancel = true; };
    EXPECT_EQ(plat::copyFileVerified(src, dst, control).status, plat::CopyStatus::Cancelled);
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(src));
}

// A file server lends a photo to a client with a lease: the copy waits until
// the lease is given up, then copies the photo, instead of failing its open.
TEST_F(VerifiedCopyTest, ASourceUnderALeaseIsCopiedOnceTheHolderLetsGo)
{
    const int held = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The kernel tells the holder with a signal: SIGURG is ignored.
    ASSERT_EQ(::fcntl(held, F_SETSIG, SIGURG), 0);
    ASSERT_EQ(::fcntl(held, F_SETLEASE, F_WRLCK), 0);
    plat::VerifiedCopy copied;
    std::thread copier([&] { copied = plat::copyFileVerified(src, dst, {}); });
    // Until the copy's open has asked the holder to let go (bounded, should it never open).
    const QDeadlineTimer deadline(30000);
    while (::fcntl(held, F_GETLEASE) == F_WRLCK && !deadline.hasExpired())
        QThread::msleep(1);
    ::fcntl(held, F_SETLEASE, F_UNLCK);
    ::close(held);
    copier.join();
    EXPECT_TRUE(copied.ok()) << copied.message.toStdString();
    EXPECT_EQ(QFileInfo(dst).size(), QFileInfo(src).size());
}

} // namespace
