// Renaming without ever replacing another file, also to a free numbered name.
#include "platform/file_rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

struct NumberedCase {
    const char* name;
    int number;
    const char* expected;
};

class NumberedName : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedName, GoesBeforeTheExtension)
{
    EXPECT_EQ(plat::numberedName(QString::fromUtf8(GetParam().name), GetParam().number),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, NumberedName,
                         ::testing::Values(NumberedCase{"IMG_0001.JPG", 2, "IMG_0001 (2).JPG"},
                                           NumberedCase{"14.5.3 2-1-2018-IMG_0001.CR2", 3,
                                                        "14.5.3 2-1-2018-IMG_0001 (3).CR2"},
                                           NumberedCase{"notas", 2, "notas (2)"},
                                           NumberedCase{".oculto", 2, ".oculto (2)"},
                                           NumberedCase{"foto.tar.gz", 12, "foto.tar (12).gz"},
                                           NumberedCase{"Fotografía Nº1.jpg", 2, "Fotografía Nº1 (2).jpg"}));

class FreeName : public RenameNoReplace {};

TEST_F(FreeName, TheWantedNameWhenFreeElseTheFirstFreeNumberedOne)
{
    write(at(QStringLiteral("new.jpg")), "first");
    plat::FreeNameRename r = plat::renameToFreeName(at(QStringLiteral("new.jpg")), at(QStringLiteral("IMG_0001.JPG")));
    EXPECT_EQ(r.result, plat::RenameResult::Done);
    EXPECT_EQ(r.path, at(QStringLiteral("IMG_0001.JPG")));

    // Taken by a file, a folder and a dangling link: none of them is touched.
    QDir(dir.path()).mkdir(QStringLiteral("IMG_0001 (2).JPG"));
    QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral("IMG_0001 (3).JPG")));
    write(at(QStringLiteral("new.jpg")), "second");
    r = plat::renameToFreeName(at(QStringLiteral("new.jpg")), at(QStringLiteral("IMG_0001.JPG")));
    EXPECT_EQ(r.result, plat::RenameResult::Done);
    EXPECT_EQ(r.path, at(QStringLiteral("IMG_0001 (4).JPG")));
    EXPECT_EQ(read(at(QStringLiteral("IMG_0001.JPG"))), "first");
    EXPECT_EQ(read(at(QStringLiteral("IMG_0001 (4).JPG"))), "second");
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("IMG_0001 (2).JPG"))).isDir());
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("IMG_0001 (3).JPG"))).isSymLink());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("new.jpg"))));
}

TEST_F(FreeName, ANameTakenWhileTheSearchRunsIsPassedOver)
{
    write(at(QStringLiteral("a.jpg")), "ours");
    write(at(QStringLiteral("b.jpg")), "theirs");
    // Another program writes "b (2).jpg" just after "b.jpg" was found taken.
    const plat::FreeNameRename r =
        plat::renameToFreeName(at(QStringLiteral("a.jpg")), at(QStringLiteral("b.jpg")), [&](const QString& taken) {
            if (taken == at(QStringLiteral("b.jpg")))
                write(at(QStringLiteral("b (2).jpg")), "arrived meanwhile");
            return false;
        });
    EXPECT_EQ(r.path, at(QStringLiteral("b (3).jpg")));
    EXPECT_EQ(read(at(QStringLiteral("b.jpg"))), "theirs");
    EXPECT_EQ(read(at(QStringLiteral("b (2).jpg"))), "arrived meanwhile");
    EXPECT_EQ(read(at(QStringLiteral("b (3).jpg"))), "ours");
}

TEST_F(FreeName, ATakenNameAcceptedAsTheSameFileEndsTheSearchLeavingTheSource)
{
    write(at(QStringLiteral("a.jpg")), "photo");
    write(at(QStringLiteral("b.jpg")), "another");
    write(at(QStringLiteral("b (2).jpg")), "photo");
    QStringList asked;
    const plat::FreeNameRename r =
        plat::renameToFreeName(at(QStringLiteral("a.jpg")), at(QStringLiteral("b.jpg")), [&](const QString& taken) {
            asked << QFileInfo(taken).fileName();
            return read(taken) == "photo";
        });
    EXPECT_EQ(r.result, plat::RenameResult::TargetExists);
    EXPECT_EQ(r.path, at(QStringLiteral("b (2).jpg")));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("b.jpg"), QStringLiteral("b (2).jpg")}));
    EXPECT_EQ(read(at(QStringLiteral("a.jpg"))), "photo");
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("b (3).jpg"))));
}

TEST_F(FreeName, AFailureOtherThanATakenNameStopsAtOnce)
{
    const plat::FreeNameRename r =
        plat::renameToFreeName(at(QStringLiteral("none.jpg")), at(QStringLiteral("b.jpg")));
    EXPECT_EQ(r.result, plat::RenameResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
