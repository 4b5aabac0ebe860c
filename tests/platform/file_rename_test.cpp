// Renaming without ever replacing another file.
#include "platform/file_rename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class RenameNoReplace : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(RenameNoReplace, RenamesToAFreeName)
{
    write(at(QStringLiteral("a.jpg")), "A");
    EXPECT_EQ(plat::renameNoReplace(at(QStringLiteral("a.jpg")), at(QStringLiteral("b c.jpg"))), plat::RenameResult::Done);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("a.jpg"))));
    EXPECT_EQ(read(at(QStringLiteral("b c.jpg"))), "A");
}

TEST_F(RenameNoReplace, NeverReplacesAFileAFolderOrALink)
{
    write(at(QStringLiteral("a.jpg")), "A");
    write(at(QStringLiteral("b.jpg")), "B");
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral("dangling.jpg")));
    for (const QString& target : {QStringLiteral("b.jpg"), QStringLiteral("folder.jpg"), QStringLiteral("dangling.jpg")}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_EQ(plat::renameNoReplace(at(QStringLiteral("a.jpg")), at(target), &error), plat::RenameResult::TargetExists);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read(at(QStringLiteral("a.jpg"))), "A");
    }
    EXPECT_EQ(read(at(QStringLiteral("b.jpg"))), "B");
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("dangling.jpg"))).isSymLink());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("nowhere"))));
}

TEST_F(RenameNoReplace, AMissingSourceFails)
{
    QString error;
    EXPECT_EQ(plat::renameNoReplace(at(QStringLiteral("none.jpg")), at(QStringLiteral("b.jpg")), &error),
              plat::RenameResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("b.jpg"))));
}

} // namespace
