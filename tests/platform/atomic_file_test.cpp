// Safe replacement of files: the target is either the old file or the new
// one, never a mixture, and no temporary files are left behind.
#include "platform/atomic_file.h"
#include "tests/support/file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using testing_support::folderEntries;
using testing_support::modeBits;
using testing_support::readBytes;
using testing_support::writeBytes;

// Writes beyond limitBytes fail with EFBIG for this process (tests run in
// their own processes), which makes a write fail half way even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limitBytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = limitBytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST(AtomicFile, ReplaceWritesNewContentAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeBytes(target, "old"));
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, perms));

    QString error;
    ASSERT_TRUE(plat::replaceFileAtomically(target, "new content", &error)) << error.toStdString();
    EXPECT_EQ(readBytes(target), "new content");
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7077, perms & 0x7077);
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"photo.jpg"}));
}

TEST(AtomicFile, ReplaceCreatesAMissingFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("new.txt");
    ASSERT_TRUE(plat::replaceFileAtomically(target, "hello"));
    EXPECT_EQ(readBytes(target), "hello");
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ReadOwner);
}

TEST(AtomicFile, ReplaceFailsCleanlyOnImpossibleTargets)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder");
    const QString targets[] = {dir.filePath("folder"), dir.filePath("missing/sub/file.txt")};
    for (const QString& target : targets) {
        QString error;
        EXPECT_FALSE(plat::replaceFileAtomically(target, "data", &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"folder"}));
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("catalogue.db");
    ASSERT_TRUE(writeBytes(target, "old content"));
    QString error;
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(plat::replaceFileAtomically(target, QByteArray(64 * 1024, 'x'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"catalogue.db"}));
}

TEST(AtomicFile, AFailureOfTheLastBufferedBytesIsNoSuccess)
{
    // Small enough to sit in the file's write buffer until the commit.
    QTemporaryDir dir;
    const QString target = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeBytes(target, "old content"));
    QString error;
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(plat::replaceFileAtomically(target, QByteArray(4 * 1024, 'x'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"photo.jpg"}));
}

TEST(AtomicFile, CopyReplacesDestinationAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.bin"), dst = dir.filePath("dst.bin");
    QByteArray data;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) // more than one copy chunk
        data.append(char(i * 31));
    ASSERT_TRUE(writeBytes(src, data));
    ASSERT_TRUE(writeBytes(dst, "old"));
    const auto perms = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(dst, perms));

    QString error;
    ASSERT_TRUE(plat::copyFileAtomically(src, dst, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(dst), data);
    EXPECT_EQ(QFileInfo(dst).permissions() & 0x7077, perms & 0x7077);
    EXPECT_EQ(readBytes(src), data);
}

TEST(AtomicFile, CopyToANewFileTakesTheSourcePermissions)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.bin"), dst = dir.filePath("dst.bin");
    ASSERT_TRUE(writeBytes(src, "abc"));
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(src, perms));
    ASSERT_TRUE(plat::copyFileAtomically(src, dst));
    EXPECT_EQ(readBytes(dst), "abc");
    EXPECT_EQ(QFileInfo(dst).permissions() & 0x7077, perms & 0x7077);
}

// We often run as root, who may write any file, and Qt's view of the
// permissions says so: copies and replacements keep the mode bits themselves.
TEST(AtomicFile, ReadOnlyModeBitsStayReadOnly)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.jpg"), copy = dir.filePath("copy.jpg"), kept = dir.filePath("kept.jpg");
    ASSERT_TRUE(writeBytes(src, "abc"));
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0444), 0);
    ASSERT_TRUE(plat::copyFileAtomically(src, copy));
    EXPECT_EQ(modeBits(copy), 0444u);
    EXPECT_EQ(readBytes(copy), "abc");

    ASSERT_TRUE(writeBytes(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0440), 0);
    ASSERT_TRUE(plat::replaceFileAtomically(kept, "new"));
    EXPECT_EQ(modeBits(kept), 0440u);
    ASSERT_TRUE(plat::copyFileAtomically(src, kept));
    EXPECT_EQ(modeBits(kept), 0440u);
    EXPECT_EQ(readBytes(kept), "abc");
}

TEST(AtomicFile, FailedCopyLeavesTheDestinationIntact)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.bin"), dst = dir.filePath("dst.bin");
    ASSERT_TRUE(writeBytes(src, QByteArray(64 * 1024, 's')));
    ASSERT_TRUE(writeBytes(dst, "keep me"));

    QString error;
    EXPECT_FALSE(plat::copyFileAtomically(dir.filePath("missing.bin"), dst, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(dst), "keep me");
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(plat::copyFileAtomically(src, dst, &error));
    }
    EXPECT_EQ(readBytes(dst), "keep me");
    EXPECT_EQ(folderEntries(dir.path()), QStringList({"dst.bin", "src.bin"}));
}

} // namespace
