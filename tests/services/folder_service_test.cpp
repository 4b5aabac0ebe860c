// The folder service on a real folder and a catalogue of its own: events are
// applied in batches (one transaction each, the event loop turning between
// them), with the per-event meaning kept: new rows unlabelled at order 0,
// rows of files gone deleted, sizes of changed files, renames losing marks.
#include "platform/temp_files.h"
#include "services/CatalogueService.h"
#include "services/FolderService.h"
#include "services/SQLiteRows.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using plat::FolderChange;
using testing_support::buildCatalogue;
using testing_support::waitUntil;

class FolderServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("shoot"));
        ASSERT_TRUE(QDir().mkpath(folder));
        file = dir.filePath(QStringLiteral("QXFileList-7"));
        service.setPath(file);
        watching.setFileTypeMask(QStringLiteral("jpg,tif"));
        QObject::connect(&watching, &FolderService::batchApplied, [this](const FolderBatch& b) { batches.push_back(b); });
    }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    void write(const QString& name, int bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    // The folder's photos catalogued with these marks, and watched.
    void start(const std::vector<testing_support::CatalogueRow>& rows)
    {
        for (const auto& row : rows)
            write(QFileInfo(row.path).fileName(), int(row.size));
        ASSERT_TRUE(buildCatalogue(file, rows));
        ASSERT_TRUE(service.reloadMarks());
        ASSERT_TRUE(watching.setFolder(folder));
    }
    bool settled() { return waitUntil([&] { return watching.pendingChanges() == 0; }); }
    // "name color puntos size" of every row, by Id.
    QStringList rows() const
    {
        QStringList out;
        sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
        db.forEachRow(QStringLiteral("SELECT Path_Imagen, Color, Puntos, Size, Orden FROM IndiceFicheros ORDER BY Id"),
                      [&](const sqlite_rows::Row& r) {
                          out << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(r.text(0)).fileName(), r.text(1), r.text(2), r.text(3));
                      });
        return out;
    }
    // Names of the photos new to the folder, over every batch.
    QStringList newPhotos() const
    {
        QStringList names;
        for (const FolderBatch& b : batches)
            for (const QString& p : b.newPhotos)
                names << QFileInfo(p).fileName();
        return names;
    }
    int events() const
    {
        int n = 0;
        for (const FolderBatch& b : batches)
            n += int(b.events.size());
        return n;
    }

    QTemporaryDir dir;
    QString folder;
    QString file;
    CatalogueService service;
    FolderService watching{service};
    std::vector<FolderBatch> batches;
};

TEST_F(FolderServiceTest, EachKindOfChangeReachesTheCatalogue)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3},
           {path("b.jpg"), 2, QStringLiteral("COLOR3"), 1, 4},
           {path("c.jpg"), 3, QStringLiteral("COLOR4"), 2, 5}});
    write("n'ew.jpg", 42);
    write("a.jpg", 500);
    ASSERT_TRUE(QFile::remove(path("b.jpg")));
    ASSERT_TRUE(QFile::rename(path("c.jpg"), path("z.jpg")));
    write("notes.txt", 9);
    write("marker.jpg", 1);
    ASSERT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("marker.jpg NEGRO 0 1")); }));
    ASSERT_TRUE(settled());

    EXPECT_EQ(rows(), (QStringList{"a.jpg COLOR2 3 500", "n'ew.jpg NEGRO 0 42", "z.jpg NEGRO 0 3", "marker.jpg NEGRO 0 1"}));
    // The marks in memory follow the rows.
    EXPECT_FALSE(service.marks().contains(path("b.jpg")));
    EXPECT_TRUE(service.marks().contains(path("z.jpg")));
    for (const FolderBatch& b : batches)
        EXPECT_TRUE(b.catalogue.ok()) << b.catalogue.message.toStdString();
    // New to the folder (what the window selects): not the changed photo, nor the renamed one.
    EXPECT_EQ(newPhotos(), (QStringList{"n'ew.jpg", "marker.jpg"}));
}

// No grid writes the order back (the folder is over the grid's limit): new
// rows go after the others in the order they came, and once the changes have
// settled the rows hold the places 0, 1, 2 ... in their order, ties by Id.
TEST_F(FolderServiceTest, KeepingTheOrderNewRowsGoLastAndGapsCloseOnceSettled)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3},
           {path("b.jpg"), 2, QStringLiteral("NEGRO"), 1, 0},
           {path("c.jpg"), 3, QStringLiteral("COLOR4"), 1, 5},
           {path("d.jpg"), 4, QStringLiteral("NEGRO"), 5, 0}});
    watching.setKeepsOrder(true);
    write("e.jpg", 5);
    ASSERT_TRUE(QFile::remove(path("b.jpg")));
    write("f.jpg", 6);
    ASSERT_TRUE(settled());

    const auto byOrder = [this] {
        QStringList out;
        sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
        db.forEachRow(QStringLiteral("SELECT Path_Imagen, Orden, typeof(Orden) FROM IndiceFicheros ORDER BY Orden, Id"),
                      [&](const sqlite_rows::Row& r) {
                          out << QStringLiteral("%1 %2 %3").arg(QFileInfo(r.text(0)).fileName(), r.text(1), r.text(2));
                      });
        return out;
    };
    const QStringList expected{"a.jpg 0 integer", "c.jpg 1 integer", "d.jpg 2 integer", "e.jpg 3 integer", "f.jpg 4 integer"};
    ASSERT_TRUE(waitUntil([&] { return byOrder() == expected; })) << byOrder().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows().first(), QStringLiteral("a.jpg COLOR2 3 1")); // marks stay

    // A new folder starts with the grid's order rewrite in charge again.
    ASSERT_TRUE(watching.setFolder(folder));
    EXPECT_FALSE(watching.keepsOrder());
}

TEST_F(FolderServiceTest, ABurstIsAppliedInBatchesWithTheEventLoopTurningBetween)
{
    std::vector<testing_support::CatalogueRow> before;
    for (int i = 0; i < 300; ++i)
        before.push_back({path(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), 10, QStringLiteral("COLOR1"), i, 1});
    start(before);

    // The test's own heartbeat: every turn of the event loop that lets a timer run counts one.
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    std::vector<int> beatsAtBatch;
    QObject::connect(&watching, &FolderService::batchApplied, [&](const FolderBatch&) { beatsAtBatch.push_back(beats); });
    heartbeat.start();

    std::thread other([&] {
        for (int i = 0; i < 500; ++i) {
            QFile f(path(QStringLiteral("NEW_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (f.open(QIODevice::WriteOnly))
                f.write("new");
        }
        for (int i = 0; i < 200; ++i)
            QFile::rename(path(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))),
                          path(QStringLiteral("REN_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        for (int i = 200; i < 300; ++i)
            QFile::remove(path(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    });
    other.join();
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 700 && service.marks().size() == 700; }, 30000));
    ASSERT_TRUE(settled());
    heartbeat.stop();

    // Every file of the folder has exactly one row; renamed ones lost their marks.
    const QStringList r = rows();
    EXPECT_EQ(QSet<QString>(r.cbegin(), r.cend()).size(), 700);
    EXPECT_EQ(r.filter(QStringLiteral("REN_")).filter(QStringLiteral(" NEGRO 0 ")).size(), 200);
    EXPECT_EQ(r.filter(QStringLiteral("NEW_")).size(), 500);
    EXPECT_TRUE(r.filter(QStringLiteral("IMG_")).isEmpty());

    // Far fewer batches than events, and no two batches in one turn of the loop:
    // the window could answer between any two.
    ASSERT_GE(events(), 800);
    EXPECT_LT(int(batches.size()), events() / 8);
    for (size_t i = 1; i < beatsAtBatch.size(); ++i)
        EXPECT_GT(beatsAtBatch[i], beatsAtBatch[i - 1]) << "batches " << i - 1 << " and " << i << " ran in one turn";
    for (const FolderBatch& b : batches)
        EXPECT_LE(b.events.size(), 4096);
}

TEST_F(FolderServiceTest, GoneAndBackInOneBatchStartsWithoutMarks)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3}});
    watching.setHeld(true);
    ASSERT_TRUE(QFile::remove(path("a.jpg")));
    write("a.jpg", 7);
    write("marker.jpg", 1);
    // Held: everything waits, then goes in one batch.
    ASSERT_TRUE(waitUntil([&] { return watching.pendingChanges() >= 3; }));
    EXPECT_TRUE(batches.empty());
    watching.setHeld(false);
    ASSERT_TRUE(settled());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(rows(), (QStringList{"a.jpg NEGRO 0 7", "marker.jpg NEGRO 0 1"}));
    // A photo written again under its name is no photo new to the folder.
    EXPECT_EQ(newPhotos(), QStringList{"marker.jpg"});
}

// A program that deletes a photo and writes it again a moment later: two
// batches, and the photo that comes back is no photo new to the folder; a
// photo of another name, arriving beside it, is.
TEST_F(FolderServiceTest, GoneAndBackInTwoBatchesIsNoNewPhoto)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3}});
    ASSERT_TRUE(QFile::remove(path("a.jpg")));
    ASSERT_TRUE(waitUntil([&] { return rows().isEmpty() && watching.pendingChanges() == 0; }));
    write("a.jpg", 7);
    write("shot.jpg", 1);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2 && watching.pendingChanges() == 0; }));
    EXPECT_EQ(rows(), (QStringList{"a.jpg NEGRO 0 7", "shot.jpg NEGRO 0 1"}));
    EXPECT_EQ(newPhotos(), QStringList{"shot.jpg"});
    EXPECT_EQ(batches.back().backAgain, QStringList{path("a.jpg")});
}

TEST_F(FolderServiceTest, ReportsOfFilesWithoutARowChangeNothing)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3}});
    watching.report({FolderChange::Removed, path("gone.jpg"), {}});
    watching.report({FolderChange::RenamedOld, path("gone2.jpg"), {}});
    ASSERT_TRUE(settled());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].goneWithoutRow, (QStringList{path("gone.jpg"), path("gone2.jpg")}));
    EXPECT_FALSE(batches[0].changesSomething());
    EXPECT_TRUE(batches[0].catalogue.statement.isEmpty()); // nothing was written
    EXPECT_EQ(rows(), QStringList{"a.jpg COLOR2 3 1"});
}

TEST_F(FolderServiceTest, AFailedBatchIsToldWithItsPartAndChangesNothing)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR2"), 0, 3}});
    // Rows can be read but none deleted.
    ASSERT_TRUE(testing_support::execOn(file, QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    watching.setHeld(true);
    write("b.jpg", 2);
    ASSERT_TRUE(QFile::remove(path("a.jpg")));
    ASSERT_TRUE(waitUntil([&] { return watching.pendingChanges() >= 2; }));
    watching.setHeld(false);
    ASSERT_TRUE(settled());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FALSE(batches[0].catalogue.ok());
    EXPECT_TRUE(batches[0].removalFailed);
    EXPECT_TRUE(batches[0].catalogue.message.contains(QStringLiteral("kept"))) << batches[0].catalogue.message.toStdString();
    // The batch went whole or not at all: the new file's row did not go in without the deletion.
    EXPECT_EQ(rows(), QStringList{"a.jpg COLOR2 3 1"});
    EXPECT_TRUE(service.marks().contains(path("a.jpg")));
    EXPECT_FALSE(service.marks().contains(path("b.jpg")));
}

TEST_F(FolderServiceTest, AnotherFolderDropsWhatWasNotApplied)
{
    start({{path("a.jpg"), 1, QStringLiteral("NEGRO"), 0, 0}});
    watching.setHeld(true);
    write("b.jpg", 2);
    ASSERT_TRUE(waitUntil([&] { return watching.pendingChanges() >= 1; }));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(watching.setFolder(other));
    watching.setHeld(false);
    EXPECT_EQ(watching.pendingChanges(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(rows(), QStringList{"a.jpg NEGRO 0 1"});
}

TEST_F(FolderServiceTest, OwnWritesAreNotReported)
{
    start({{path("a.jpg"), 1, QStringLiteral("COLOR5"), 0, 2}});
    {
        const FolderService::OwnWrites own = watching.ignoreOwnWrites({path("a.jpg")});
        write("a.jpg", 99);
    }
    write("marker.jpg", 1);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; }));
    ASSERT_TRUE(settled());
    for (const FolderBatch& b : batches)
        for (const plat::FolderEvent& e : b.events)
            EXPECT_NE(e.path, path("a.jpg"));
    EXPECT_EQ(rows().first(), QStringLiteral("a.jpg COLOR5 2 1")); // the size as catalogued
}

// Opening a folder removes what killed writers of ours left there, and
// nothing else: not a file a live writer holds, not the user's look-alikes;
// the catalogue hears nothing of it.
TEST_F(FolderServiceTest, OpeningAFolderSweepsWhatKilledWritersLeft)
{
    // Made first: its own first write into the folder sweeps it.
    const plat::TempFile held = plat::TempFile::create(path("b.jpg"));
    ASSERT_TRUE(held.valid());
    write("a.jpg", 1);
    write(".a.jpg.orvpart-Ab12Cd", 5);
    write("a.jpg.orvpart-Ab12Cd", 5);
    write(".notes.orvpart", 5);
    ASSERT_TRUE(buildCatalogue(file, {{path("a.jpg"), 1, QStringLiteral("COLOR5"), 0, 2}}));

    ASSERT_TRUE(watching.setFolder(folder));

    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(path(".a.jpg.orvpart-Ab12Cd")); }));
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(held.path())));
    EXPECT_TRUE(QFileInfo::exists(path("a.jpg.orvpart-Ab12Cd")));
    EXPECT_TRUE(QFileInfo::exists(path(".notes.orvpart")));
    write("marker.jpg", 1);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; }));
    EXPECT_EQ(rows(), (QStringList{"a.jpg COLOR5 2 1", "marker.jpg NEGRO 0 1"}));
}

} // namespace
