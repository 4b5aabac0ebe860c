// Files staged now and put in place later: the target untouched until then,
// nothing left behind on discard, permissions and owners as a save keeps them,
// and the order of commits deciding which content remains.
#include "platform/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The mode bits (Qt's permissions add what root may do anyway).
unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

QStringList entries(const QTemporaryDir& dir)
{
    QStringList list = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

TEST(StagedFile, TheTargetAppearsOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    QString error;
    plat::StagedFile staged = plat::StagedFile::fromBytes(target, "new", &error);
    ASSERT_TRUE(staged.valid()) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(entries(dir).size(), 1);
    EXPECT_TRUE(entries(dir).first().startsWith(QStringLiteral("out.jpg."))); // outside every photo mask

    ASSERT_TRUE(staged.commit(&error)) << error.toStdString();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.jpg")});
    EXPECT_FALSE(staged.valid());
}

TEST(StagedFile, NotCommittedLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    ASSERT_TRUE(writeFile(target, "old"));
    {
        plat::StagedFile kept = plat::StagedFile::fromBytes(target, "dropped");
        plat::StagedFile discarded = plat::StagedFile::fromCopy(target, dir.filePath("copy.jpg"));
        ASSERT_TRUE(kept.valid());
        ASSERT_TRUE(discarded.valid());
        discarded.discard();
        EXPECT_EQ(entries(dir).size(), 2); // out.jpg and kept's temporary file
    }
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.jpg")});
    EXPECT_EQ(readFile(target), "old");
}

TEST(StagedFile, PermissionsOfNewExistingAndCopiedTargets)
{
    QTemporaryDir dir;
    // An existing target keeps its mode.
    const QString existing = dir.filePath("existing.jpg");
    ASSERT_TRUE(writeFile(existing, "old"));
    ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    plat::StagedFile a = plat::StagedFile::fromBytes(existing, "new");
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(modeOf(existing), 0640u);
    EXPECT_EQ(readFile(existing), "new");

    // A copy takes its source's mode, a new file the usual one.
    const QString source = dir.filePath("source.tif");
    ASSERT_TRUE(writeFile(source, QByteArray(3 << 20, 's'))); // more than one copy chunk
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    plat::StagedFile b = plat::StagedFile::fromCopy(source, dir.filePath("copy.tif"));
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(modeOf(dir.filePath("copy.tif")), 0444u); // also when root makes the copy
    EXPECT_EQ(readFile(dir.filePath("copy.tif")), readFile(source));

    plat::StagedFile c = plat::StagedFile::fromBytes(dir.filePath("fresh.jpg"), "x");
    ASSERT_TRUE(c.commit());
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.filePath("fresh.jpg")), 0666u & ~mask);
}

TEST(StagedFile, TheLastCommitRemains)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("same.jpg");
    plat::StagedFile first = plat::StagedFile::fromBytes(target, "first");
    plat::StagedFile second = plat::StagedFile::fromBytes(target, "second");
    ASSERT_TRUE(first.commit());
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("same.jpg")});
}

TEST(StagedFile, FailuresLeaveTheTargetAndNoTemporaryFile)
{
    QTemporaryDir dir;
    // A folder where the file should go: the rename fails.
    const QString folder = dir.filePath("taken.jpg");
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    plat::StagedFile staged = plat::StagedFile::fromBytes(folder, "data");
    ASSERT_TRUE(staged.valid());
    QString error;
    EXPECT_FALSE(staged.commit(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("taken.jpg")});

    // No folder to stage in; an unreadable source.
    EXPECT_FALSE(plat::StagedFile::fromBytes(dir.filePath("missing/out.jpg"), "x", &error).valid());
    EXPECT_FALSE(plat::StagedFile::fromCopy(dir.filePath("nothing.jpg"), dir.filePath("out.jpg"), &error).valid());
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("taken.jpg")});
}

// A photo reached through a symbolic link: the link stays, the photo changes.
TEST(StagedFile, ALinkStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.jpg");
    ASSERT_TRUE(writeFile(real, "old"));
    const QString link = dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(real, link));
    plat::StagedFile staged = plat::StagedFile::fromBytes(link, "new");
    ASSERT_TRUE(staged.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
    EXPECT_EQ(entries(dir), (QStringList{"link.jpg", "real.jpg"}));
}

} // namespace
