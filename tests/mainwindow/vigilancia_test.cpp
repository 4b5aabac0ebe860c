// Folder watching in a real folder: files added (also while their writer
// keeps them open), removed, changed and renamed reach the catalogue; the
// program's own rewrites do not come back as changes.
#include "tests/mainwindow/marcas_fixture.h"

#include "platform/folder_watcher.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <thread>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class FolderWatching : public MarkingTest {
protected:
    bool rowExists(const QString& name) const { return !colorOf(name).isEmpty(); }
    bool selected(const QString& name) const
    {
        const int index = window->gridSelectedIndex();
        return index >= 0 && QFileInfo(window->gridFileName(index)).fileName() == name;
    }
    // Events arrive in order: once a later file's row is in, every earlier event has been handled.
    void settle(const QString& marker)
    {
        writeFile(path(marker), 1);
        ASSERT_TRUE(waitUntil([&] { return rowExists(marker); })) << marker.toStdString();
    }
};

TEST_F(FolderWatching, AddedFileGetsANewRowIsSelectedAndTheOrderIsRewritten)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    writeFile(path("it's new.jpg"), 42);

    ASSERT_TRUE(waitUntil([&] { return selected("it's new.jpg"); }));
    EXPECT_EQ(colorOf("it's new.jpg"), QStringLiteral("NEGRO"));
    EXPECT_EQ(starsOf("it's new.jpg"), QStringLiteral("0"));
    EXPECT_EQ(column("it's new.jpg", "Size"), QString::number(photoFileSize(QStringLiteral("it's new.jpg"), 42)));
    EXPECT_EQ(gridNames(), (QStringList{"a.jpg", "b.jpg", "it's new.jpg"}));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor: Añadido: ")),
              QStringList{QStringLiteral("IEFMV Monitor: Añadido: ") + path("it's new.jpg")});
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

TEST_F(FolderWatching, AddedFileIsSelectedOnlyAfterItsWriterClosedIt)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    QFile shot(path("shot.jpg"));
    ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
    shot.write(QByteArray(10, 'x'));
    shot.flush();

    // The row comes at once; the selection waits for the writer.
    ASSERT_TRUE(waitUntil([&] { return rowExists("shot.jpg"); }));
    ASSERT_TRUE(waitUntil([&] { return TForm1TestAccess::Esperas_Escritor_Pendientes(w) == 1; }));
    settle("marker.jpg"); // the window keeps working meanwhile
    EXPECT_FALSE(selected("shot.jpg"));

    shot.write(QByteArray(90, 'y'));
    shot.close();

    ASSERT_TRUE(
        waitUntil([&] { return TForm1TestAccess::Esperas_Escritor_Pendientes(w) == 0 && selected("shot.jpg"); }));
    // The close brings the final size.
    ASSERT_TRUE(waitUntil([&] { return column("shot.jpg", "Size") == QLatin1String("100"); }));
    EXPECT_EQ(catalogNamesByOrder().size(), 4);
}

TEST_F(FolderWatching, AWriterThatNeverClosesIsWaitedForOnlyUpToTheLimit)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    TForm1TestAccess::carpeta(w).setWriterWaitMs(300);
    QFile shot(path("held.jpg"));
    ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
    shot.write("abc");
    shot.flush();

    ASSERT_TRUE(waitUntil([&] { return selected("held.jpg"); }));
    EXPECT_EQ(TForm1TestAccess::Esperas_Escritor_Pendientes(w), 0);
    EXPECT_TRUE(shot.isOpen());
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
}

TEST_F(FolderWatching, RemovedFileLosesItsRow)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg"});
    selectInOrder({1});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR4"));
    ASSERT_TRUE(QFile::remove(path("b.jpg")));

    ASSERT_TRUE(waitUntil([&] { return !rowExists("b.jpg"); }));
    EXPECT_FALSE(TForm1TestAccess::Marcas(w).contains(path("b.jpg")));
    ASSERT_TRUE(waitUntil([&] { return gridNames() == QStringList{"a.jpg", "c.jpg"}; }));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
}

TEST_F(FolderWatching, ChangedFileGetsItsNewSizeAndKeepsItsMarks)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({0});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR5"));
    TForm1TestAccess::Set_BDD_Puntuacion(w, 4);
    {
        QFile f(path("a.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(500, 'z'));
    }

    ASSERT_TRUE(waitUntil([&] { return column("a.jpg", "Size") == QLatin1String("500"); }));
    EXPECT_EQ(colorOf("a.jpg"), QStringLiteral("COLOR5"));
    EXPECT_EQ(starsOf("a.jpg"), QStringLiteral("4"));
    EXPECT_EQ(TForm1TestAccess::gridFileSize(w, w.gridIndexOf(path("a.jpg"))), 500);
}

TEST_F(FolderWatching, RenamedFileComesBackAsANewUnlabelledRow)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({0});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR3"));
    TForm1TestAccess::Set_BDD_Puntuacion(w, 2);
    ASSERT_TRUE(QFile::rename(path("a.jpg"), path("z'a.jpg")));

    ASSERT_TRUE(waitUntil([&] { return rowExists("z'a.jpg") && selected("z'a.jpg"); }));
    EXPECT_FALSE(rowExists("a.jpg"));
    EXPECT_EQ(colorOf("z'a.jpg"), QStringLiteral("NEGRO"));
    EXPECT_EQ(starsOf("z'a.jpg"), QStringLiteral("0"));
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path("z'a.jpg")).color, QStringLiteral("NEGRO"));
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 2u);
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor Renombado viejo: ")).size(), 1);
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor Renombrado nuevo: ")).size(), 1);
}

// Another program saving photos of the folder again, each the way it saves:
// the photos the user selected stay selected, so the next keypad label goes
// to them and not to a photo the other program touched.
struct Rewrite {
    const char* name;
    // The photo saved again, with 777 bytes after its picture; `temporary`
    // is what the program writes first when it writes a file beside it.
    QString temporary;
    bool deletesFirst;
    bool keepsMarks; // saved in place or through a file of another kind: the same row
    // The deletion reaches the catalogue and the grid before the photo is
    // written again, as it does when the other program takes a moment.
    bool writesAfterTheDeletionIsSeen = false;
};

void PrintTo(const Rewrite& r, std::ostream* os) { *os << r.name; }

const Rewrite kRewrites[] = {
    {"InPlace", {}, false, true},
    // exiftool: "<name>_exiftool_tmp", not a photo name, renamed over the photo.
    {"TemporaryOfAnotherKindRenamedOver", QStringLiteral("%1_exiftool_tmp"), false, true},
    {"TemporaryPhotoRenamedOver", QStringLiteral("%1-new.jpg"), false, false},
    {"DeletedAndWrittenAgain", {}, true, false},
    {"DeletedAndWrittenAgainAMomentLater", {}, true, false, true},
};

class PhotoSavedByAnotherProgram : public FolderWatching, public ::testing::WithParamInterface<Rewrite> {
protected:
    void save(const QString& name)
    {
        const Rewrite& how = GetParam();
        if (how.temporary.isEmpty()) {
            if (how.deletesFirst) {
                ASSERT_TRUE(QFile::remove(path(name)));
                if (how.writesAfterTheDeletionIsSeen) {
                    ASSERT_TRUE(waitUntil([&] {
                        return !rowExists(name) && window->gridIndexOf(path(name)) < 0
                            && TForm1TestAccess::Cambios_Carpeta_Pendientes(*window) == 0;
                    }));
                }
            }
            writeFile(path(name), 777);
            return;
        }
        // The same bytes as writeFile() gives the photo, whatever the temporary name.
        const QString temporary = path(how.temporary.arg(name));
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(smallPhotoBytes(plat::fileKind(path(name))) + QByteArray(777, 'x'));
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path(name)).constData()), 0);
    }
    bool savedSeen(const QString& name) const
    {
        const QString size = QString::number(photoFileSize(name, 777));
        const QString temporary = GetParam().temporary.arg(name);
        return column(name, "Size") == size && (temporary.isEmpty() || !rowExists(temporary))
            && TForm1TestAccess::Cambios_Carpeta_Pendientes(*window) == 0;
    }
};

TEST_P(PhotoSavedByAnotherProgram, LeavesTheSelectionAndTheNextLabelWhereTheUserPutThem)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    selectInOrder({1});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR2"));
    selectInOrder({2});
    TForm1TestAccess::Set_BDD_Puntuacion(w, 4);
    selectInOrder({0, 2}); // a and c, c picked last

    // A photo the user did not select, then one they did.
    save(QStringLiteral("b.jpg"));
    save(QStringLiteral("c.jpg"));
    ASSERT_TRUE(waitUntil([&] { return savedSeen(QStringLiteral("b.jpg")) && savedSeen(QStringLiteral("c.jpg")); }))
        << memoLines().join(QLatin1Char('\n')).toStdString();

    const int a = w.gridIndexOf(path("a.jpg"));
    const int c = w.gridIndexOf(path("c.jpg"));
    EXPECT_EQ(grid()->selectedCount(), 2);
    EXPECT_TRUE(grid()->isImageSelected(a));
    EXPECT_TRUE(grid()->isImageSelected(c));
    EXPECT_EQ(w.gridSelectedIndex(), c);
    if (GetParam().keepsMarks) {
        EXPECT_EQ(colorOf("b.jpg"), QStringLiteral("COLOR2"));
        EXPECT_EQ(starsOf("c.jpg"), QStringLiteral("4"));
    }

    pressKey(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    EXPECT_EQ(colorOf("a.jpg"), QStringLiteral("COLOR1"));
    EXPECT_EQ(colorOf("c.jpg"), QStringLiteral("COLOR1"));
    EXPECT_NE(colorOf("b.jpg"), QStringLiteral("COLOR1"));
    EXPECT_EQ(colorOf("d.jpg"), QStringLiteral("NEGRO"));
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
}

INSTANTIATE_TEST_SUITE_P(Ways, PhotoSavedByAnotherProgram, ::testing::ValuesIn(kRewrites),
                         [](const ::testing::TestParamInfo<Rewrite>& info) { return std::string(info.param.name); });

// A photo new to the folder takes the selection, also from several selected
// ones: the user's next label goes to the shot that just came in.
TEST_F(FolderWatching, APhotoNewToTheFolderTakesTheSelection)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    selectInOrder({0, 1});
    writeFile(path("shot.jpg"), 5);
    ASSERT_TRUE(waitUntil([&] { return selected("shot.jpg"); }));
    EXPECT_EQ(grid()->selectedCount(), 1);
    pressKey(Qt::Key_2, Qt::KeypadModifier, QStringLiteral("2"));
    EXPECT_EQ(colorOf("shot.jpg"), QStringLiteral("COLOR4"));
    EXPECT_EQ(colorOf("a.jpg"), QStringLiteral("NEGRO"));
    (void)w;
}

TEST_F(FolderWatching, FilesOutsideTheFileTypesAreNotCatalogued)
{
    TForm1& w = openShoot({"a.jpg", "b.jpg"});
    writeFile(path("notes.txt"), 3);
    writeFile(path("image.png"), 3);
    settle("c.jpg");
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 3u);
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("IEFMV Monitor: Añadido: ") + path("notes.txt")).isEmpty());
}

TEST_F(FolderWatching, TheProgramsOwnRotationIsNoOutsideChange)
{
    TForm1& w = openShoot({"a.jpg"});
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("photo.jpg"), "JPG"));
    settle("b.jpg");
    ASSERT_TRUE(waitUntil([&] { return rowExists("photo.jpg"); }));
    const qint64 before = QFileInfo(path("photo.jpg")).size();
    ASSERT_TRUE(waitUntil([&] { return column("photo.jpg", "Size") == QString::number(before); }));
    TForm1TestAccess::ui(w)->Memo1->clear();
    selectInOrder({w.gridIndexOf(path("photo.jpg"))});

    TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QStringLiteral("ROTA1"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !TForm1TestAccess::Giros(w)->ocupada(); }));

    EXPECT_EQ(QImage(path("photo.jpg")).size(), QSize(32, 64)); // turned a quarter
    settle("c.jpg");
    // (the marker's own close is reported as a change of the marker)
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("IEFMV Monitor Modificado: ") + path("photo.jpg")).isEmpty());
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("IEFMV Monitor: Añadido: ") + path("photo.jpg")).isEmpty());
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("IEFMV Monitor Borrado: ")).isEmpty());
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 4u);
}

TEST_F(FolderWatching, OwnWritesAreIgnoredOnlyWhileTheGuardLives)
{
    TForm1& w = openShoot({"a.jpg"});
    {
        const TForm1::EscrituraPropia own = w.IgnorarCambiosPropios({path("a.jpg")});
        writeFile(path("a.jpg"), 77);
    }
    settle("b.jpg");
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("IEFMV Monitor Modificado: ") + path("a.jpg")).isEmpty());

    writeFile(path("a.jpg"), 88); // nobody's guard now: another program's change
    ASSERT_TRUE(waitUntil([&] { return column("a.jpg", "Size") == QString::number(photoFileSize(QStringLiteral("a.jpg"), 88)); }));
}

TEST_F(FolderWatching, RotationFailureNamesThePhotoAndLeavesTheFile)
{
    TForm1& w = openShoot({"a.jpg"});
    {
        QFile garbage(path("a.jpg"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly)); // no JPEG
        garbage.write("x");
    }
    selectInOrder({0});
    // The information panel says it cannot read the photo; the rotation's own message follows.
    testing_support::ScriptedDialogs::instance().clear();
    const QByteArray before = [&] {
        QFile f(path("a.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TForm1TestAccess::ROTA1Click(w);
    ASSERT_TRUE(waitUntil([&] { return !TForm1TestAccess::Giros(w)->ocupada(); }));
    // The information panel may tell first that it cannot read the photo; the
    // rotation's own message, one, names it.
    const QStringList texts = testing_support::ScriptedDialogs::instance().texts();
    const QString rotation = TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBoxRotar2")) + QStringLiteral("\n\n")
                             + TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBoxRotarNoJpeg")).arg(QStringLiteral("a.jpg"));
    EXPECT_EQ(texts.count(rotation), 1) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), rotation);
    QFile f(path("a.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A card dump or a sync tool: hundreds of files added, renamed and deleted
// within a fraction of a second, while 300 photos are shown.
TEST_F(FolderWatching, ABurstReachesCatalogueAndGridInBatchesWhileTheWindowAnswers)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    TForm1& w = openShoot(names);
    ASSERT_EQ(w.gridImageCount(), 300);
    selectInOrder({5});
    TForm1TestAccess::Set_BDD_Color(w, QStringLiteral("COLOR2")); // IMG_0005 is renamed below: its label goes

    // The test's own heartbeat on the window's event loop.
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    std::vector<int> beatsAtBatch;
    int events = 0;
    QObject::connect(&TForm1TestAccess::carpeta(w), &FolderService::batchApplied, [&](const FolderBatch& b) {
        beatsAtBatch.push_back(beats);
        events += int(b.events.size());
    });
    heartbeat.start();

    const QByteArray photo = smallPhotoBytes(plat::FileKind::Jpeg);
    std::thread other([&] {
        for (int i = 0; i < 500; ++i) {
            QFile f(path(QStringLiteral("NEW_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (f.open(QIODevice::WriteOnly))
                f.write(photo);
        }
        for (int i = 0; i < 200; ++i)
            QFile::rename(path(names[i]), path(QStringLiteral("REN_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        for (int i = 200; i < 300; ++i)
            QFile::remove(path(names[i]));
    });
    other.join();
    ASSERT_TRUE(waitUntil([&] { return w.gridImageCount() == 700 && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0
                                       && readCatalog(TForm1TestAccess::catalogPath(w)).size() == 700; }, 30000));
    heartbeat.stop();

    // The catalogue is the folder: one row per file, no path twice, every
    // Orden from 0 on once, in the grid's order.
    QSet<QString> onDisk;
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        onDisk.insert(path(name));
    QSet<QString> catalogued;
    for (const CatalogRow& row : readCatalog(TForm1TestAccess::catalogPath(w)))
        catalogued.insert(row.path);
    EXPECT_EQ(catalogued, onDisk);
    EXPECT_EQ(catalogNamesByOrder(), gridNames());
    EXPECT_EQ(colorOf(QStringLiteral("REN_0005.jpg")), QStringLiteral("NEGRO"));
    EXPECT_FALSE(TForm1TestAccess::Marcas(w).contains(path(names[5])));
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("700 total "));
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0)
        << testing_support::ScriptedDialogs::instance().texts().join(QLatin1Char('|')).toStdString();

    // In batches: the order written back once per batch, not once per event,
    // and the event loop turned between any two batches.
    ASSERT_GE(events, 800);
    EXPECT_LT(int(beatsAtBatch.size()), events / 8);
    EXPECT_EQ(memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET Orden")).size(), beatsAtBatch.size());
    for (size_t i = 1; i < beatsAtBatch.size(); ++i)
        EXPECT_GT(beatsAtBatch[i], beatsAtBatch[i - 1]) << "batches " << i - 1 << " and " << i << " ran in one turn";
    // Every event still has its line in the debug memo.
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor: Añadido: ")).size(), 500);
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor Renombrado nuevo: ")).size(), 200);
    EXPECT_EQ(memoLinesStarting(QStringLiteral("IEFMV Monitor Borrado: ")).size(), 100);
}

// The grid shows at most 2000 photos: a watched folder that grows past that
// is shown as opening it would show it, and comes back when it shrinks.
TEST_F(FolderWatching, AFolderGrowingPastTheLimitEmptiesTheGridWithTheMessage)
{
    QStringList names;
    for (int i = 0; i < 1995; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    TForm1& w = openShoot(names);
    ASSERT_EQ(w.gridImageCount(), 1995);
    const QString limitText = TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox24"));

    for (int i = 0; i < 5; ++i) // exactly at the limit: still shown
        writeFile(path(QStringLiteral("q%1.jpg").arg(i)), 1);
    ASSERT_TRUE(
        waitUntil([&] { return w.gridImageCount() == 2000 && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0; }));
    EXPECT_FALSE(ScriptedDialogs::instance().texts().contains(limitText));

    for (int i = 0; i < 300; ++i)
        writeFile(path(QStringLiteral("r%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), 1);
    ASSERT_TRUE(waitUntil([&] {
        return readCatalog(TForm1TestAccess::catalogPath(w)).size() == 2300
            && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0;
    }));
    EXPECT_EQ(w.gridImageCount(), 0);
    EXPECT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1); // once, not per batch
    EXPECT_EQ(shownWithTitle(QStringLiteral("Orvinta")), 1);
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("0 total "));

    // More changes while over: the catalogue follows, the grid stays empty, nothing more is said.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("r000.jpg"))));
    ASSERT_TRUE(waitUntil([&] {
        return readCatalog(TForm1TestAccess::catalogPath(w)).size() == 2299
            && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0;
    }));
    EXPECT_EQ(w.gridImageCount(), 0);
    EXPECT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1);

    // Back to the limit: shown again, as an opening would show it.
    for (int i = 1; i < 300; ++i)
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("r%1.jpg").arg(i, 3, 10, QLatin1Char('0')))));
    ASSERT_TRUE(
        waitUntil([&] { return w.gridImageCount() == 2000 && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0; }));
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 2000u);
    EXPECT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1);
}

// Over the limit nothing shows the folder, yet the catalogue still follows
// it: a burst ends with one row per file, new files placed after the others
// in the order they came, and every Orden from 0 on once.
TEST_F(FolderWatching, OverTheLimitABurstKeepsTheCatalogueEqualToTheDiskAndItsOrderWhole)
{
    dir = folder(QStringLiteral("shoot"));
    makePhotos(dir, 2050);
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    finishIndexing();
    ASSERT_EQ(w.gridImageCount(), 0);
    const QString limitText = TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox24"));
    ASSERT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1);
    const auto name = [](const char* prefix, int i) { return QStringLiteral("%1%2.jpg").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0')); };

    std::thread other([&] {
        for (int i = 0; i < 60; ++i) {
            QFile f(path(name("new", i)));
            if (f.open(QIODevice::WriteOnly))
                f.write(smallPhotoBytes(plat::FileKind::Jpeg));
        }
        for (int i = 0; i < 10; ++i)
            QFile::rename(path(name("p", i)), path(name("ren", i)));
        for (int i = 10; i < 40; ++i)
            QFile::remove(path(name("p", i)));
    });
    other.join();
    ASSERT_TRUE(waitUntil(
        [&] {
            return readCatalog(TForm1TestAccess::catalogPath(w)).size() == 2080
                && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0;
        },
        30000));
    // The gaps the removed rows left are closed once the burst has settled.
    QStringList expected;
    for (int i = 40; i < 2050; ++i)
        expected << name("p", i);
    for (int i = 0; i < 60; ++i)
        expected << name("new", i);
    for (int i = 0; i < 10; ++i)
        expected << name("ren", i);
    ASSERT_TRUE(waitUntil([&] {
        return TForm1TestAccess::catalogQuery(w, QStringLiteral("SELECT MAX(Orden) FROM IndiceFicheros"))
            == QLatin1String("2079");
    }));
    EXPECT_EQ(catalogNamesByOrder(), expected); // also: Orden 0..2079, each once

    QStringList onDisk = QDir(dir).entryList(QDir::Files);
    QStringList catalogued;
    for (const CatalogRow& row : readCatalog(TForm1TestAccess::catalogPath(w))) {
        catalogued << QFileInfo(row.path).fileName();
        EXPECT_EQ(row.orderType, QStringLiteral("integer")) << row.path.toStdString();
    }
    onDisk.sort();
    catalogued.sort();
    EXPECT_EQ(catalogued, onDisk);
    EXPECT_EQ(colorOf(name("ren", 3)), QStringLiteral("NEGRO"));

    // The grid stays empty, and the limit was said once, not per batch.
    EXPECT_EQ(w.gridImageCount(), 0);
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label9->text(), QStringLiteral("0 total "));
    EXPECT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
    // The catalogue changed: the project has something to save.
    EXPECT_EQ(unsavedFlag(), QStringLiteral("1"));
    EXPECT_EQ(w.windowTitle(), markedCaption());

    // A burst of deletions brings it under the limit: shown again once, in that order.
    std::thread eraser([&] {
        for (int i = 40; i < 1000; ++i)
            QFile::remove(path(name("p", i)));
    });
    eraser.join();
    ASSERT_TRUE(waitUntil(
        [&] { return w.gridImageCount() == 1120 && TForm1TestAccess::Cambios_Carpeta_Pendientes(w) == 0; }, 30000));
    expected.erase(expected.begin(), expected.begin() + 960);
    EXPECT_EQ(gridNames(), expected);
    EXPECT_EQ(catalogNamesByOrder(), expected);
    EXPECT_EQ(ScriptedDialogs::instance().texts().count(limitText), 1);
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

// A photo whose name is not valid UTF-8 (an old camera, an archive made on
// Windows) cannot be opened through Qt: it is never left out without a word.
TEST_F(FolderWatching, PhotosWithUnreadableNamesAreToldNotSilentlyLeftOut)
{
    dir = folder(QStringLiteral("shoot"));
    writeFile(path("good.jpg"), 5);
    const QByteArray at = QFile::encodeName(dir) + '/';
    {
        // Qt cannot make such a file either: the bytes go through the C library.
        FILE* f = std::fopen((at + "a\xff\xfe.jpg").constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }
    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    finishIndexing();
    const QString said = TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxNombresIlegibles"));
    const auto told = [&] {
        QStringList texts;
        for (const QString& t : ScriptedDialogs::instance().texts())
            if (t.startsWith(said))
                texts << t;
        return texts;
    };
    ASSERT_EQ(told().size(), 1);
    EXPECT_TRUE(told().first().contains(QStringLiteral("a\\xFF\\xFE.jpg"))) << told().first().toStdString();
    EXPECT_EQ(gridNames(), QStringList{"good.jpg"});
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 1u);

    // Arriving while the folder is watched: told too, and no row without a file.
    FILE* f = std::fopen((at + "b\xe9.jpg").constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    settle("marker.jpg");
    ASSERT_TRUE(waitUntil([&] { return told().size() == 2; }));
    EXPECT_TRUE(told().last().contains(QStringLiteral("b\\xE9.jpg"))) << told().last().toStdString();
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 2u); // good.jpg and the marker
    EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 0);
}

} // namespace
