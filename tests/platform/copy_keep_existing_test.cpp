// Copies that must never replace a file: a name already taken, also one taken
// while the copy is being written, leaves that file as it was and nothing
// else behind; and a source that is no plain file is refused without waiting.
#include "platform/verified_copy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class KeepExisting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath(QStringLiteral("IMG_0001.JPG"));
        dst = dir.filePath(QStringLiteral("out/IMG_0001.JPG"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        write(src, QByteArray(300 << 10, 's'));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList outFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static plat::CopyControl keep()
    {
        plat::CopyControl control;
        control.keepExisting = true;
        return control;
    }

    QTemporaryDir dir;
    QString src, dst;
};

TEST_F(KeepExisting, ANewNameGetsTheCopy)
{
    const plat::VerifiedCopy done = plat::copyFileVerified(src, dst, keep());
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_EQ(read(dst), read(src));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST_F(KeepExisting, ATakenNameIsLeftAsItWas)
{
    write(dst, "theirs");
    const plat::VerifiedCopy done = plat::copyFileVerified(src, dst, keep());
    EXPECT_EQ(done.status, plat::CopyStatus::TargetExists);
    EXPECT_EQ(read(dst), QByteArray("theirs"));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST_F(KeepExisting, ANameTakenWhileTheCopyIsWrittenIsLeftAsItWas)
{
    plat::PendingCopy pending;
    ASSERT_TRUE(plat::writeCopy(src, dst, keep(), &pending).ok());
    write(dst, "arrived meanwhile"); // another program (a camera, a sync tool) was faster
    const plat::VerifiedCopy done = plat::commitCopy(pending, keep(), false);
    EXPECT_EQ(done.status, plat::CopyStatus::TargetExists);
    EXPECT_EQ(read(dst), QByteArray("arrived meanwhile"));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST_F(KeepExisting, ADanglingLinkUnderTheNameCountsAsTaken)
{
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dst).constData()), 0);
    const plat::VerifiedCopy done = plat::copyFileVerified(src, dst, keep());
    EXPECT_EQ(done.status, plat::CopyStatus::TargetExists);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/nowhere"))));
}

TEST_F(KeepExisting, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto copy = std::async(std::launch::async, [&] { return plat::copyFileVerified(fifo, dst, keep()); });
    if (copy.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked open return, so the test ends either way.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        copy.wait();
        FAIL() << "the copy waited on the FIFO";
    }
    EXPECT_EQ(copy.get().status, plat::CopyStatus::SourceFailed);
    EXPECT_TRUE(outFiles().isEmpty());
}

} // namespace
