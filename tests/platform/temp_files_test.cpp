// Our temporary files: one hidden name for all of them, a sweep that removes
// exactly those nobody holds (whatever else looks like them stays), and a
// first write into a folder that sweeps it. Writers in another process and
// killed writers: tests/tools/kill_test.cpp.
#include "platform/atomic_file.h"
#include "platform/staged_file.h"
#include "platform/temp_files.h"
#include "tests/support/file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::folderEntries;
using testing_support::readBytes;
using testing_support::writeBytes;

enum class Kind { File, Folder, LinkToAPhoto };

struct LeftoverCase {
    const char* what;
    QByteArray name; // bytes, as the folder holds them
    Kind kind;
    bool ourName;
    bool swept() const { return ourName && kind == Kind::File; }
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.what; }

class Sweep : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(Sweep, RemovesOnlyOurOwnTemporaryFilesThatNobodyHolds)
{
    const LeftoverCase& c = GetParam();
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    ASSERT_TRUE(writeBytes(photo, "photo"));
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + c.name;
    switch (c.kind) {
    case Kind::File: {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "half", 4), 4);
        ::close(fd);
        break;
    }
    case Kind::Folder:
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        break;
    case Kind::LinkToAPhoto:
        ASSERT_EQ(::symlink(QFile::encodeName(photo).constData(), path.constData()), 0);
        break;
    }
    EXPECT_EQ(plat::isTempFileName(c.name), c.ourName);

    EXPECT_EQ(plat::sweepTempFiles(dir.path()), c.swept() ? 1 : 0);

    struct stat st {};
    EXPECT_EQ(::lstat(path.constData(), &st) == 0, !c.swept());
    EXPECT_EQ(readBytes(photo), "photo");
}

INSTANTIATE_TEST_SUITE_P(
    Names, Sweep,
    ::testing::Values(
        LeftoverCase{"ours", ".IMG_0001.jpg.orvpart-Ab12Cd", Kind::File, true},
        LeftoverCase{"ours with a long name", "." + QByteArray(200, 'n') + ".orvpart-000000", Kind::File, true},
        LeftoverCase{"ours with bytes that are no UTF-8", ".\xff\xfe.jpg.orvpart-zzzzzz", Kind::File, true},
        LeftoverCase{"ours with a line break", ".a\nb.jpg.orvpart-Ab12Cd", Kind::File, true},
        LeftoverCase{"a link of our name", ".IMG_0001.jpg.orvpart-Ab12Cd", Kind::LinkToAPhoto, true},
        LeftoverCase{"a folder of our name", ".IMG_0001.jpg.orvpart-Ab12Cd", Kind::Folder, true},
        LeftoverCase{"not hidden", "IMG_0001.jpg.orvpart-Ab12Cd", Kind::File, false},
        LeftoverCase{"no tail", ".notes.orvpart", Kind::File, false},
        LeftoverCase{"five in the tail", ".IMG_0001.jpg.orvpart-Ab12C", Kind::File, false},
        LeftoverCase{"seven in the tail", ".IMG_0001.jpg.orvpart-Ab12Cde", Kind::File, false},
        LeftoverCase{"a sign in the tail", ".IMG_0001.jpg.orvpart-Ab_2Cd", Kind::File, false},
        LeftoverCase{"nothing before the marker", ".orvpart-Ab12Cd", Kind::File, false},
        LeftoverCase{"something after the tail", ".IMG_0001.jpg.orvpart-Ab12Cd.jpg", Kind::File, false},
        LeftoverCase{"another letter case", ".IMG_0001.jpg.ORVPART-Ab12Cd", Kind::File, false},
        LeftoverCase{"a save of another program", "IMG_0001.jpg.Ab12Cd", Kind::File, false}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A file being written in this run (another thread, another window) stays.
TEST(TempFile, AFileBeingWrittenIsNeverSwept)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.jpg"));
    QString error;
    plat::StagedFile staged = plat::StagedFile::fromBytes(target, "new", &error);
    ASSERT_TRUE(staged.valid()) << error.toStdString();
    plat::TempFile raw = plat::TempFile::create(dir.filePath(QStringLiteral("shot.JPG")));
    ASSERT_TRUE(raw.valid());

    EXPECT_EQ(plat::sweepTempFiles(dir.path()), 0);
    EXPECT_EQ(folderEntries(dir.path()).size(), 2);
    ASSERT_TRUE(staged.commit(&error)) << error.toStdString();
    EXPECT_EQ(readBytes(target), "new");
}

// What a killed run left in a folder goes when a writer of ours first writes there.
TEST(TempFile, TheFirstWriteIntoAFolderSweepsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("shoot"))));
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/.a.jpg.orvpart-Ab12Cd"), "left by a kill"));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/a.jpg"), "old"));

    ASSERT_TRUE(plat::replaceFileAtomically(folder + QStringLiteral("/a.jpg"), "new"));

    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(readBytes(folder + QStringLiteral("/a.jpg")), "new");
}

// A folder made after a swept one was removed may get its inode (the file
// system hands freed ones out again): it is another folder, and its leftovers go.
TEST(TempFile, AFolderOnAFreedInodeIsSweptAgain)
{
    QTemporaryDir dir;
    // A folder swept by a first write, then removed; new folders (the same
    // name first) until one lands on the freed inode. Other processes may take
    // it first: then once more with another swept folder.
    QString folder;
    for (int attempt = 0; attempt < 8 && folder.isEmpty(); ++attempt) {
        const QString first = dir.filePath(QStringLiteral("shoot%1").arg(attempt));
        ASSERT_TRUE(QDir().mkpath(first));
        ASSERT_TRUE(plat::replaceFileAtomically(first + QStringLiteral("/a.jpg"), "swept once"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
        const ino_t freed = st.st_ino;
        ASSERT_TRUE(QDir(first).removeRecursively());
        for (int i = 0; i < 64 && folder.isEmpty(); ++i) {
            const QString candidate = i == 0 ? first : first + QStringLiteral("-%1").arg(i);
            ASSERT_TRUE(QDir().mkpath(candidate));
            ASSERT_EQ(::stat(QFile::encodeName(candidate).constData(), &st), 0);
            if (st.st_ino == freed)
                folder = candidate;
        }
    }
    if (folder.isEmpty())
        GTEST_SKIP() << "this file system gave no new folder the freed inode";
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/.b.jpg.orvpart-Ab12Cd"), "left by a kill"));

    ASSERT_TRUE(plat::replaceFileAtomically(folder + QStringLiteral("/b.jpg"), "new"));

    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("b.jpg")});
}

// A name as long as a file system allows still gets a temporary file beside it.
TEST(TempFile, TheLongestNameStillGetsATemporaryFile)
{
    QTemporaryDir dir;
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString target = dir.filePath(name);
    QString error;
    ASSERT_TRUE(plat::replaceFileAtomically(target, "data", &error)) << error.toStdString();
    EXPECT_EQ(folderEntries(dir.path()), QStringList{name});
}

} // namespace
