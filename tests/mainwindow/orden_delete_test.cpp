// Deleting photo files for good: the question, the files, their rows and
// thumbnails, and what a file that cannot be deleted (or is already gone) does.
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QMenu>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class DeletePhotos : public MarkingTest {
protected:
    void answer(bool yes) { ScriptedDialogs::instance().pushButton(yes ? QMessageBox::Yes : QMessageBox::No); }
    bool rowExists(const QString& name) const { return !colorOf(name).isEmpty(); }
    // A name that cannot be deleted as a file: a folder with something in it.
    void makeUndeletable(const QString& name)
    {
        ASSERT_TRUE(QFile::remove(path(name)));
        ASSERT_TRUE(QDir().mkpath(path(name) + QStringLiteral("/inside")));
    }
    int shownText(const QString& key) const
    {
        return int(ScriptedDialogs::instance().texts().count(TForm1TestAccess::Texto(*window, 0, key)));
    }
};

TEST_F(DeletePhotos, OnePhotoLeavesDiskCatalogueAndGrid)
{
    TForm1& w = openShoot({"a.jpg", "b'b.jpg", "c.jpg"});
    selectInOrder({1});
    answer(true);

    TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QStringLiteral("Borrarimagenfsica1"))->trigger();

    EXPECT_FALSE(QFileInfo::exists(path("b'b.jpg")));
    EXPECT_FALSE(rowExists("b'b.jpg"));
    EXPECT_FALSE(TForm1TestAccess::Marcas(w).contains(path("b'b.jpg")));
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("2 total "));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(DeletePhotos, DeleteKeyAsksTooAndNoKeepsEverything)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({0, 1});
    answer(false);
    const QString caption = w.windowTitle();

    pressKey(Qt::Key_Delete, Qt::NoModifier);

    EXPECT_EQ(shownText(QStringLiteral("QuestionBox3")), 1);
    EXPECT_TRUE(QFileInfo::exists(path("a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("b.jpg")));
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("2 total "));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(DeletePhotos, AFileAlreadyGoneCountsAsDeleted)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    selectInOrder({0, 1, 2});
    ASSERT_TRUE(QFile::remove(path("b.jpg"))); // gone before the watching reports it
    answer(true);

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 0);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        EXPECT_FALSE(QFileInfo::exists(path(QLatin1String(name)))) << name;
        EXPECT_FALSE(rowExists(QLatin1String(name))) << name;
    }
    EXPECT_EQ(gridNames(), QStringList{"d.jpg"});
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("1 total "));
}

TEST_F(DeletePhotos, FirstFailureStopsTheRestAndOnlyDeletedPhotosLeave)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    selectInOrder({0, 1, 2});
    makeUndeletable("b.jpg");
    answer(true);

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 1);
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
    EXPECT_FALSE(rowExists("a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(path("c.jpg"))); // not attempted
    EXPECT_TRUE(rowExists("b.jpg"));
    EXPECT_TRUE(rowExists("c.jpg"));
    EXPECT_EQ(gridNames(), (QStringList{"b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(
        memoLinesStarting(QStringLiteral("DELETE FROM IndiceFicheros")),
        QStringList{QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen IN (%1);").arg(SqlText(path("a.jpg")))});
}

TEST_F(DeletePhotos, NothingDeletedChangesNothing)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({0, 1});
    makeUndeletable("a.jpg");
    answer(true);
    const QString caption = w.windowTitle();

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 1);
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("DELETE FROM")).isEmpty());
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(DeletePhotos, OnePhotoThatCannotBeDeletedStays)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({1});
    makeUndeletable("b.jpg");
    answer(true);

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 1);
    EXPECT_TRUE(rowExists("b.jpg"));
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(DeletePhotos, ThePhotoLeavesTheGridEvenWhenItsRowCannotBeDeleted)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg"});
    selectInOrder({1});
    answer(true);
    // The catalogue refuses every change from here on.
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(TForm1TestAccess::catalogPath(w),
                                           QStringLiteral("ALTER TABLE IndiceFicheros RENAME TO Otra")));
    QList<std::pair<plat::FolderChange, QString>> reported;
    QObject::connect(&TForm1TestAccess::carpeta(w), &FolderService::batchApplied, [&](const FolderBatch& batch) {
        for (const plat::FolderEvent& e : batch.events)
            reported.append({e.change, e.path});
    });

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_FALSE(QFileInfo::exists(path("b.jpg")));
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("2 total "));
    // The folder watching reports in order: once a file made afterwards has
    // come through, anything it had to say about the delete has too.
    writeFile(path("z.jpg"), 1);
    ASSERT_TRUE(waitUntil([&] { return reported.contains({plat::FolderChange::Added, path("z.jpg")}); }));
    EXPECT_FALSE(reported.contains({plat::FolderChange::Removed, path("b.jpg")}));
    EXPECT_EQ(shownText(QStringLiteral("MsgBox20")), 1);
}

// Linux lets anyone with a writable folder delete a write-protected file
// (root even ignores the bits): the program keeps such a photo itself.
TEST_F(DeletePhotos, AWriteProtectedPhotoIsKeptAndStopsTheRest)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    ASSERT_TRUE(QFile::setPermissions(path("b.jpg"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    selectInOrder({0, 1, 2});
    answer(true);
    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 1);
    EXPECT_FALSE(QFileInfo::exists(path("a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("c.jpg"))); // not attempted
    EXPECT_TRUE(rowExists("b.jpg"));
    EXPECT_EQ(gridNames(), (QStringList{"b.jpg", "c.jpg", "d.jpg"}));

    // Alone it stays as well.
    selectInOrder({0});
    answer(true);
    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 2);
    EXPECT_TRUE(QFileInfo::exists(path("b.jpg")));
    EXPECT_TRUE(rowExists("b.jpg"));
    EXPECT_TRUE(TForm1TestAccess::Marcas(w).contains(path("b.jpg")));
    EXPECT_EQ(gridNames(), (QStringList{"b.jpg", "c.jpg", "d.jpg"}));
}

// The folder watching may still report a photo this window deleted (with its
// row) itself: that report finds no row and changes nothing.
TEST_F(DeletePhotos, ARemovalReportedForAPhotoWithoutARowChangesNothing)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg"});
    selectInOrder({1});
    answer(true);
    TForm1TestAccess::Borrarimagenfsica1Click(w);
    ASSERT_FALSE(rowExists("b.jpg"));
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE InfoIndexado SET Modificacion='0'")));
    const auto orderWrites = [&] { return memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Orden")).size(); };
    const auto writesBefore = orderWrites();
    const auto shownBefore = ScriptedDialogs::instance().shown().size();

    for (const auto change : {plat::FolderChange::Removed, plat::FolderChange::RenamedOld})
        TForm1TestAccess::ImageEnFolderMView1AutoRefresh(w, change, path("b.jpg"));
    ASSERT_TRUE(waitUntil([&] { return TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0; }));
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor: sin fila: ")).size(), 2);

    EXPECT_EQ(orderWrites(), writesBefore);
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), shownBefore);
    EXPECT_EQ(catalogNamesByOrder(), (QStringList{"a.jpg", "c.jpg"}));
}

TEST_F(DeletePhotos, DeletingTheOnlyPhotoLeavesAnEmptyGrid)
{
    TForm1& w = openShoot({"only.jpg"});
    selectInOrder({0});
    answer(true);
    TForm1TestAccess::Borrarimagenfsica1Click(w);
    EXPECT_EQ(w.gridImageCount(), 0);
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("0 total "));
    EXPECT_TRUE(readCatalog(TForm1TestAccess::catalogPath(w)).empty());
}

// Whatever reached the grid, Delete removes only photos of the folder on
// screen: a file elsewhere is refused as one that cannot be deleted.
struct NotOfTheFolder {
    const char* name;
    const char* file;         // made under the test's folder; "$P" is the folder on screen
    bool withAPhotoFirst;     // selected after a.jpg, which is deleted first
};

void PrintTo(const NotOfTheFolder& c, std::ostream* os) { *os << c.name; }

class DeleteOutsideTheFolder : public DeletePhotos, public ::testing::WithParamInterface<NotOfTheFolder> {};

TEST_P(DeleteOutsideTheFolder, IsRefusedAndTheFileKept)
{
    const NotOfTheFolder& c = GetParam();
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    const QString file = QString::fromUtf8(c.file).replace(QStringLiteral("$P"), dir);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    writeFile(file, 10);
    TForm1TestAccess::gridAppend(w, file);
    ASSERT_EQ(w.gridImageCount(), 3);
    selectInOrder(c.withAPhotoFirst ? QList<int>{0, 2} : QList<int>{2});
    answer(true);

    TForm1TestAccess::Borrarimagenfsica1Click(w);

    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(shownText(QStringLiteral("MsgBox35")), 1);
    EXPECT_TRUE(TForm1TestAccess::gridFiles(w).contains(file));
    EXPECT_EQ(QFileInfo::exists(path("a.jpg")), !c.withAPhotoFirst);
    EXPECT_TRUE(QFileInfo::exists(path("b.jpg")));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeleteOutsideTheFolder,
    ::testing::Values(NotOfTheFolder{"AnotherFolder", "$P/../other/IMG_1.jpg", false},
                      NotOfTheFolder{"AnotherFolderAfterAPhoto", "$P/../other/IMG_1.jpg", true},
                      NotOfTheFolder{"ASubFolder", "$P/sub/IMG_2.jpg", false},
                      NotOfTheFolder{"NoPhotoInTheFolder", "$P/important.txt", false},
                      NotOfTheFolder{"NoPhotoAfterAPhoto", "$P/important.txt", true}),
    [](const ::testing::TestParamInfo<NotOfTheFolder>& info) { return std::string(info.param.name); });

TEST_F(DeletePhotos, NothingSelectedAsksNothing)
{
    TForm1& w = openShoot({"a.jpg"});
    grid()->deselectAll();
    TForm1TestAccess::Borrarimagenfsica1Click(w);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("1 total "));
}

} // namespace
