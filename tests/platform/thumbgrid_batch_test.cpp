// The grid following a run of changes on disk in one go: the items end as
// they would after the events one at a time, the selection stays with its
// file, and a burst of a thousand changes costs one model change per kind.
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/platform/thumbgrid_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace thumbgrid_test;
using plat::FolderChange;
using plat::FolderEvent;
using plat::ThumbnailGrid;

namespace {

const QString kFolder = QStringLiteral("/nowhere/shoot");

QString at(const QString& name) { return kFolder + QLatin1Char('/') + name; }

FolderEvent ev(FolderChange change, const char* name, const char* old = nullptr)
{
    return {change, at(QLatin1String(name)), old ? at(QLatin1String(old)) : QString()};
}

struct Case {
    const char* name;
    QStringList before;
    QList<FolderEvent> events;
    QStringList after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GridBatch : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        grid_.setThumbnailDecoder(decoder_.decoder());
        grid_.setFileTypesMask(QStringLiteral("jpg,tif"));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < grid_.imageCount(); ++i)
            out << QFileInfo(grid_.fileName(i)).fileName();
        return out;
    }
    RecordingDecoder decoder_;
    ThumbnailGrid grid_;
};

TEST_P(GridBatch, EndsAsTheEventsOneByOne)
{
    const Case& c = GetParam();
    for (const QString& n : c.before)
        grid_.appendImage(at(n));
    grid_.applyFolderChanges(c.events);
    EXPECT_EQ(names(), c.after);
    EXPECT_FALSE(grid_.isUpdateLocked());
}

const Case kCases[] = {
    {"NewFilesGoToTheEnd", {"a.jpg", "b.jpg"}, {ev(FolderChange::Added, "d.jpg"), ev(FolderChange::Added, "c.jpg")},
     {"a.jpg", "b.jpg", "d.jpg", "c.jpg"}},
    {"FilesOutsideTheMaskArePassedOver", {"a.jpg"},
     {ev(FolderChange::Added, "notes.txt"), ev(FolderChange::Removed, "a.txt"), ev(FolderChange::Added, "b.tif")},
     {"a.jpg", "b.tif"}},
    {"GoneFilesLeave", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"},
     {ev(FolderChange::Removed, "b.jpg"), ev(FolderChange::Removed, "c.jpg"), ev(FolderChange::Removed, "zz.jpg")},
     {"a.jpg", "d.jpg"}},
    {"ARenamedFileKeepsItsPlace", {"a.jpg", "b.jpg", "c.jpg"}, {ev(FolderChange::RenamedNew, "z.jpg", "b.jpg")},
     {"a.jpg", "z.jpg", "c.jpg"}},
    {"ARenameChainKeepsItsPlace", {"a.jpg", "b.jpg"},
     {ev(FolderChange::RenamedNew, "x.jpg", "a.jpg"), ev(FolderChange::RenamedNew, "y.jpg", "x.jpg")}, {"y.jpg", "b.jpg"}},
    {"ARenameOverAnotherFileLeavesThatOne", {"a.jpg", "b.jpg", "c.jpg"},
     {ev(FolderChange::RenamedNew, "c.jpg", "a.jpg")}, {"b.jpg", "c.jpg"}},
    {"ARenameOutOfTheMaskIsADeparture", {"a.jpg", "b.jpg"}, {ev(FolderChange::RenamedNew, "a.txt", "a.jpg")}, {"b.jpg"}},
    {"ASaveThroughATemporaryNameIsAnArrival", {"a.jpg"}, {ev(FolderChange::RenamedNew, "n.jpg", "n.jpg.tmp")},
     {"a.jpg", "n.jpg"}},
    {"GoneAndBackGoesToTheEnd", {"a.jpg", "b.jpg"}, {ev(FolderChange::Removed, "a.jpg"), ev(FolderChange::Added, "a.jpg")},
     {"b.jpg", "a.jpg"}},
    {"ArrivedAndGoneLeavesNoTrace", {"a.jpg"},
     {ev(FolderChange::Added, "n.jpg"), ev(FolderChange::Modified, "n.jpg"), ev(FolderChange::Removed, "n.jpg")}, {"a.jpg"}},
    {"EverythingAtOnce", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"},
     {ev(FolderChange::Added, "n1.jpg"), ev(FolderChange::RenamedNew, "r.jpg", "a.jpg"), ev(FolderChange::Removed, "c.jpg"),
      ev(FolderChange::Modified, "d.jpg"), ev(FolderChange::Added, "n2.jpg"), ev(FolderChange::Removed, "n1.jpg")},
     {"r.jpg", "b.jpg", "d.jpg", "n2.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, GridBatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class GridBurst : public GridBatch {};

TEST_F(GridBurst, TheSelectionStaysWithItsFileAndChangedOnesAreReadAgain)
{
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        grid_.appendImage(at(QLatin1String(n)));
    grid_.ensureImageLoaded(3);
    ASSERT_FALSE(grid_.thumbnail(3).isNull());
    grid_.setSelectedIndex(3);
    grid_.applyFolderChanges({ev(FolderChange::Removed, "a.jpg"), ev(FolderChange::Removed, "b.jpg"),
                              ev(FolderChange::Modified, "d.jpg")});
    EXPECT_EQ(grid_.selectedIndex(), 1);
    EXPECT_EQ(QFileInfo(grid_.fileName(1)).fileName(), QStringLiteral("d.jpg"));
    EXPECT_TRUE(grid_.thumbnail(1).isNull()); // read again when painted next
}

TEST_F(GridBurst, AThousandChangesAreOneModelChangeOfEachKind)
{
    QStringList before;
    for (int i = 0; i < 1000; ++i)
        before << at(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    grid_.appendImages(before);
    QList<FolderEvent> events;
    for (int i = 0; i < 1000; i += 2) // every other photo goes
        events.append({FolderChange::Removed, before[i], {}});
    for (int i = 0; i < 500; ++i)
        events.append({FolderChange::Added, at(QStringLiteral("n%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), {}});

    int removals = 0;
    int insertions = 0;
    QObject::connect(grid_.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(grid_.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    grid_.applyFolderChanges(events);

    ASSERT_EQ(grid_.imageCount(), 1000);
    EXPECT_EQ(QFileInfo(grid_.fileName(0)).fileName(), QStringLiteral("p0001.jpg"));
    EXPECT_EQ(QFileInfo(grid_.fileName(499)).fileName(), QStringLiteral("p0999.jpg"));
    EXPECT_EQ(QFileInfo(grid_.fileName(500)).fileName(), QStringLiteral("n0000.jpg"));
    EXPECT_EQ(grid_.indexOf(at(QStringLiteral("p0998.jpg"))), -1);
    EXPECT_EQ(grid_.indexOf(at(QStringLiteral("n0499.jpg"))), 999);
    // Scattered rows go one run of neighbours at a time; the arrivals all at once.
    EXPECT_EQ(removals, 500);
    EXPECT_EQ(insertions, 1);

    // Neighbours go together.
    QList<FolderEvent> block;
    for (int i = 0; i < 200; ++i)
        block.append({FolderChange::Removed, grid_.fileName(i), {}});
    removals = 0;
    grid_.applyFolderChanges(block);
    EXPECT_EQ(grid_.imageCount(), 800);
    EXPECT_EQ(removals, 1);
}

} // namespace
