// Files staged now and put in place later: the target untouched until then,
// nothing left behind on discard, permissions and owners as a save keeps them,
// and the order of commits deciding which content remains.
#include "platform/staged_file.h"
#include "platform/temp_files.h"
#include "tests/support/file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <sys/stat.h>

namespace {

using testing_support::folderEntries;
using testing_support::modeBits;
using testing_support::readBytes;
using testing_support::writeBytes;

TEST(StagedFile, TheTargetAppearsOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    QString error;
    plat::StagedFile staged = plat::StagedFile::fromBytes(target, "new", &error);
    ASSERT_TRUE(staged.valid()) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(folderEntries(dir.path()).size(), 1);
    EXPECT_TRUE(plat::isTempFileName(folderEntries(dir.path()).first())); // hidden, outside every photo mask

    ASSERT_TRUE(staged.commit(&error)) << error.toStdString();
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("out.jpg")});
    EXPECT_FALSE(staged.valid());
}

TEST(StagedFile, NotCommittedLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    ASSERT_TRUE(writeBytes(target, "old"));
    {
        plat::StagedFile kept = plat::StagedFile::fromBytes(target, "dropped");
        plat::StagedFile discarded = plat::StagedFile::fromCopy(target, dir.filePath("copy.jpg"));
        ASSERT_TRUE(kept.valid());
        ASSERT_TRUE(discarded.valid());
        discarded.discard();
        EXPECT_EQ(folderEntries(dir.path()).size(), 2); // out.jpg and kept's temporary file
    }
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("out.jpg")});
    EXPECT_EQ(readBytes(target), "old");
}

TEST(StagedFile, PermissionsOfNewExistingAndCopiedTargets)
{
    QTemporaryDir dir;
    // An existing target keeps its mode.
    const QString existing = dir.filePath("existing.jpg");
    ASSERT_TRUE(writeBytes(existing, "old"));
    ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    plat::StagedFile a = plat::StagedFile::fromBytes(existing, "new");
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(modeBits(existing), 0640u);
    EXPECT_EQ(readBytes(existing), "new");

    // A copy takes its source's mode, a new file the usual one.
    const QString source = dir.filePath("source.tif");
    ASSERT_TRUE(writeBytes(source, QByteArray(3 << 20, 's'))); // more than one copy chunk
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    plat::StagedFile b = plat::StagedFile::fromCopy(source, dir.filePath("copy.tif"));
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(modeBits(dir.filePath("copy.tif")), 0444u); // also when root makes the copy
    EXPECT_EQ(readBytes(dir.filePath("copy.tif")), readBytes(source));

    plat::StagedFile c = plat::StagedFile::fromBytes(dir.filePath("fresh.jpg"), "x");
    ASSERT_TRUE(c.commit());
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeBits(dir.filePath("fresh.jpg")), 0666u & ~mask);
}

TEST(StagedFile, TheLastCommitRemains)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("same.jpg");
    plat::StagedFile first = plat::StagedFile::fromBytes(target, "first");
    plat::StagedFile second = plat::StagedFile::fromBytes(target, "second");
    ASSERT_TRUE(first.commit());
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(readBytes(target), "second");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("same.jpg")});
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
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("taken.jpg")});

    // No folder to stage in; an unreadable source.
    EXPECT_FALSE(plat::StagedFile::fromBytes(dir.filePath("missing/out.jpg"), "x", &error).valid());
    EXPECT_FALSE(plat::StagedFile::fromCopy(dir.filePath("nothing.jpg"), dir.filePath("out.jpg"), &error).valid());
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("taken.jpg")});
}

// A photo reached through a symbolic link: the link stays, the photo changes.
TEST(StagedFile, ALinkStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.jpg");
    ASSERT_TRUE(writeBytes(real, "old"));
    const QString link = dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(real, link));
    plat::StagedFile staged = plat::StagedFile::fromBytes(link, "new");
    ASSERT_TRUE(staged.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"link.jpg", "real.jpg"}));
}

// A link to a photo in another folder: every way of staging refuses it, and
// neither the photo, the link nor either folder changes.
TEST(StagedFile, ALinkToAnotherFolderIsRefused)
{
    QTemporaryDir shown;
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("real.jpg");
    ASSERT_TRUE(writeBytes(real, "old"));
    const QString link = shown.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(real, link));
    const QString sibling = shown.filePath("sibling.jpg");
    ASSERT_TRUE(writeBytes(sibling, "tail"));

    QString error;
    EXPECT_FALSE(plat::StagedFile::fromBytes(link, "new", &error).valid());
    EXPECT_TRUE(error.contains(QStringLiteral("link.jpg"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(plat::StagedFile::fromCopy(sibling, link, &error).valid());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(plat::StagedFile::fromHeadAndTail(link, "head", sibling, 0, &error).valid());
    EXPECT_FALSE(error.isEmpty());

    EXPECT_EQ(readBytes(real), "old");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(folderEntries(shown.path()), (QStringList{"link.jpg", "sibling.jpg"}));
    EXPECT_EQ(folderEntries(elsewhere.path()), QStringList{"real.jpg"});

    // Replacing the link itself stays allowed: the photo behind it is untouched.
    plat::StagedFile replaced = plat::StagedFile::fromBytes(link, "new", &error, {.replaceLink = true});
    ASSERT_TRUE(replaced.commit());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(link), "new");
    EXPECT_EQ(readBytes(real), "old");
}

// A new file beside files the user keeps: whatever has its name, there before
// it was staged or arriving before the rename, stays as it is; a free name
// gets the file.
TEST(StagedFile, KeepExistingReplacesNothingOfThatName)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("real.jpg");
    ASSERT_TRUE(writeBytes(real, "old"));
    const QString sibling = dir.filePath("sibling.jpg");
    ASSERT_TRUE(writeBytes(sibling, "mine"));
    const std::pair<const char*, std::function<bool(const QString&)>> occupants[] = {
        {"file", [](const QString& name) { return writeBytes(name, "theirs"); }},
        {"link here", [&](const QString& name) { return QFile::link(sibling, name); }},
        {"link elsewhere", [&](const QString& name) { return QFile::link(real, name); }},
        {"dangling link", [&](const QString& name) { return QFile::link(dir.filePath("none.jpg"), name); }},
        {"folder", [](const QString& name) { return QDir().mkdir(name); }},
    };
    const plat::StagingOptions keep{.keepExisting = true};
    int n = 0;
    for (const auto& [what, occupy] : occupants) {
        for (const bool meanwhile : {false, true}) {
            SCOPED_TRACE(std::string(what) + (meanwhile ? ", arriving meanwhile" : ", there before"));
            const QString name = dir.filePath(QStringLiteral("taken%1.jpg").arg(++n));
            if (!meanwhile) {
                ASSERT_TRUE(occupy(name));
            }
            QString error;
            plat::StagedFile staged = plat::StagedFile::fromBytes(name, "new", &error, keep);
            ASSERT_TRUE(staged.valid()) << error.toStdString();
            if (meanwhile) {
                ASSERT_TRUE(occupy(name));
            }
            const testing_support::NameContent before = testing_support::nameContent(name);
            EXPECT_FALSE(staged.commit(&error));
            EXPECT_TRUE(error.contains(QFileInfo(name).fileName())) << error.toStdString();
            EXPECT_EQ(testing_support::nameContent(name), before);
        }
    }
    EXPECT_EQ(readBytes(sibling), "mine");
    EXPECT_EQ(readBytes(real), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.jpg")));

    const QString free = dir.filePath("free.jpg");
    plat::StagedFile staged = plat::StagedFile::fromBytes(free, "new", nullptr, keep);
    ASSERT_TRUE(staged.commit());
    EXPECT_EQ(readBytes(free), "new");
    // Nothing of ours is left: only the occupants, the sibling and the new file.
    EXPECT_EQ(folderEntries(dir.path()).size(), qsizetype(2 * std::size(occupants) + 2));
}

// A folder is one folder however it is reached: a link in a folder opened
// through a linked name, pointing at a photo beside it under the real name,
// is written through. A link to nothing has no photo to change: refused,
// and nothing is made where it points.
TEST(StagedFile, TheLinksFolderIsKnownByWhatItIsAndALinkToNothingIsRefused)
{
    QTemporaryDir root;
    const QString real = root.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    const QString alias = root.filePath("alias");
    ASSERT_TRUE(QFile::link(real, alias));
    ASSERT_TRUE(writeBytes(real + "/y.jpg", "old"));
    ASSERT_TRUE(QFile::link(real + "/y.jpg", alias + "/x.jpg"));

    EXPECT_TRUE(plat::linkLeavingFolder(alias + "/x.jpg").isEmpty());
    plat::StagedFile through = plat::StagedFile::fromBytes(alias + "/x.jpg", "new");
    ASSERT_TRUE(through.commit());
    EXPECT_EQ(readBytes(real + "/y.jpg"), "new");
    EXPECT_TRUE(QFileInfo(real + "/x.jpg").isSymLink());

    ASSERT_TRUE(QFile::link(alias + "/missing.jpg", alias + "/nothing.jpg"));
    QString error;
    EXPECT_FALSE(plat::StagedFile::fromBytes(alias + "/nothing.jpg", "new", &error).valid());
    EXPECT_TRUE(error.contains(QStringLiteral("nothing.jpg"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(real + "/missing.jpg"));
    EXPECT_EQ(folderEntries(real), (QStringList{"nothing.jpg", "x.jpg", "y.jpg"}));
}

} // namespace

#include <sys/stat.h>

namespace {

// A copy's source that is a pipe (or a link to one) is refused at once: its
// opening would wait for a writer for ever.
TEST(StagedFile, ACopyOfAPipeIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString link = dir.filePath("photo.jpg");
    ASSERT_TRUE(QFile::link(pipe, link));
    for (const QString& source : {pipe, link}) {
        QString error;
        EXPECT_FALSE(plat::StagedFile::fromCopy(source, dir.filePath("out.jpg"), &error).valid());
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"photo.jpg", "pipe"}));
}

} // namespace
