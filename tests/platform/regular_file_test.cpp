// Reading what a photo's name leads to: a pipe, a folder or a huge sparse
// file is refused at once (never waited on, never read into memory), and a
// plain file is read as it is.
#include "platform/regular_file.h"
#include "tests/support/file_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plat::FileReadFailure;
using testing_support::writeBytes;

struct OddName {
    const char* what;
    std::function<void(const QString& path, const QTemporaryDir& dir)> make;
    FileReadFailure expected;
};

void makeFifo(const QString& path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

void makeLink(const QString& target, const QString& path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

void makeSparse(const QString& path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

TEST(RegularFile, OddNamesAreRefusedWithoutWaiting)
{
    const OddName cases[] = {
        {"missing", [](const QString&, const QTemporaryDir&) {}, FileReadFailure::Missing},
        {"dangling link", [](const QString& p, const QTemporaryDir& d) { makeLink(d.filePath("nothing"), p); },
         FileReadFailure::Missing},
        {"pipe", [](const QString& p, const QTemporaryDir&) { makeFifo(p); }, FileReadFailure::NotRegular},
        {"link to a pipe",
         [](const QString& p, const QTemporaryDir& d) {
             makeFifo(d.filePath("pipe"));
             makeLink(d.filePath("pipe"), p);
         },
         FileReadFailure::NotRegular},
        {"folder", [](const QString& p, const QTemporaryDir&) { ASSERT_TRUE(QDir().mkdir(p)); },
         FileReadFailure::NotRegular},
        {"30 GB sparse file", [](const QString& p, const QTemporaryDir&) { makeSparse(p, 30LL << 30); },
         FileReadFailure::TooLarge},
    };
    for (const OddName& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.jpg");
        c.make(path, dir);
        const plat::FileBytes read = plat::readRegularFile(path);
        EXPECT_EQ(read.failure, c.expected);
        EXPECT_TRUE(read.bytes.isEmpty());
        // Opening for a reader that reads in steps refuses all but the large plain file.
        FileReadFailure opened = FileReadFailure::None;
        const bool opens = plat::openRegularQFile(path, &opened) != nullptr;
        EXPECT_EQ(opens, c.expected == FileReadFailure::TooLarge);
        EXPECT_EQ(opened, opens ? FileReadFailure::None : c.expected);
    }
}

TEST(RegularFile, PlainFilesAreReadWholeOrByTheirHead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.jpg");
    ASSERT_TRUE(writeBytes(path, "0123456789"));
    EXPECT_EQ(plat::readRegularFile(path).bytes, "0123456789");
    EXPECT_EQ(plat::readRegularFile(path, 10).bytes, "0123456789");
    EXPECT_EQ(plat::readRegularFile(path, 9).failure, FileReadFailure::TooLarge);
    EXPECT_EQ(plat::readRegularFileHead(path, 4).bytes, "0123");
    EXPECT_EQ(plat::readRegularFileHead(path, 40).bytes, "0123456789");

    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(writeBytes(empty, ""));
    const plat::FileBytes none = plat::readRegularFile(empty);
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.bytes.isEmpty());

    makeLink(path, dir.filePath("link.jpg"));
    EXPECT_EQ(plat::readRegularFile(dir.filePath("link.jpg")).bytes, "0123456789");
    const auto file = plat::openRegularQFile(dir.filePath("link.jpg"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readAll(), "0123456789");
}

TEST(RegularFile, AHugeSparseFileIsReadByItsHeadOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zzz.jpg");
    makeSparse(path, 30LL << 30);
    const plat::FileBytes head = plat::readRegularFileHead(path, 64 * 1024);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.bytes, QByteArray(64 * 1024, '\0'));
}

} // namespace

#include "tests/support/held_files.h"
#include "tests/support/wait_until.h"

#include <QThread>

namespace {

// A plain file another holder has a lease on (a file server lending it) is
// waited for as any program's open waits, not taken for unreadable.
TEST(RegularFile, ALeasedFileIsReadOnceTheLeaseGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("leased.jpg");
    ASSERT_TRUE(writeBytes(path, "0123456789"));
    testing_support::HeldFiles held;
    ASSERT_TRUE(held.hold({path}));
    plat::FileBytes read;
    std::unique_ptr<QThread> reader(QThread::create([&] { read = plat::readRegularFile(path); }));
    reader->start();
    // The reader's open reached the file and waits for the holder: neither
    // refused nor read while the lease is held.
    ASSERT_TRUE(testing_support::waitUntil([&] { return held.someoneWaits(); }));
    EXPECT_FALSE(reader->isFinished());
    held.release();
    ASSERT_TRUE(reader->wait(10000));
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, "0123456789");
}

} // namespace
