// The copy of every photo's marks kept in memory, read from a catalogue.
#include "services/CatalogMarks.h"
#include "tests/support/catalogue_builder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::buildCatalogue;

// dir is declared before db, so it already exists when db's initialiser calls filePath on it.
class Marks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("catalog"));
};

TEST_F(Marks, ReloadReadsEveryRowAndDefaultsTheRest)
{
    // The apostrophe in "it's" checks that paths containing quotes are read back whole.
    ASSERT_TRUE(buildCatalogue(db, {{QStringLiteral("/p/a.jpg"), 1, QStringLiteral("COLOR3"), 0, 4},
                                    {QStringLiteral("/p/it's.jpg"), 1, QStringLiteral("NEGRO"), 1, 0}}));
    // Damage the program never writes itself.
    ASSERT_TRUE(testing_support::execOn(db, QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES "
                                                           "('/p/bad.jpg', '1', NULL, '2', '9'), ('/p/text.jpg', '1', 'COLOR1', '3', 'x')")));
    CatalogMarks marks;
    ASSERT_TRUE(marks.reloadAll(db));
    // Four rows: the two built and the two damaged ones.
    EXPECT_EQ(marks.size(), 4);
    EXPECT_EQ(marks.get(QStringLiteral("/p/a.jpg")), (PhotoMarks{QStringLiteral("COLOR3"), 4}));
    EXPECT_EQ(marks.get(QStringLiteral("/p/it's.jpg")).color, QStringLiteral("NEGRO"));
    // Damaged values show as no label and no stars.
    EXPECT_EQ(marks.get(QStringLiteral("/p/bad.jpg")), PhotoMarks{});
    // A non-number in Puntos reads as 0 stars.
    EXPECT_EQ(marks.get(QStringLiteral("/p/text.jpg")).puntos, 0);
    EXPECT_FALSE(marks.contains(QStringLiteral("/p/none.jpg")));
    EXPECT_EQ(marks.get(QStringLiteral("/p/none.jpg")), PhotoMarks{});
}

TEST_F(Marks, AnUnreadableCatalogueLeavesTheCopyEmpty)
{
    CatalogMarks marks;
    // This entry must be dropped by the failed reload.
    marks.insert(QStringLiteral("/p/a.jpg"), PhotoMarks{QStringLiteral("COLOR1"), 2});
    QString error;
    EXPECT_FALSE(marks.reloadAll(dir.filePath(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(marks.size(), 0);
    // A failed reload must not create the file it tried to read.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(Marks, ChangesReachOnlyPhotosThatHaveARow)
{
    CatalogMarks marks;
    // /p/ghost.jpg has no entry, so setColor and setPuntos skip it rather than add it.
    marks.insert(QStringLiteral("/p/a.jpg"), {});
    marks.setColor({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/ghost.jpg")}, QStringLiteral("COLOR2"));
    marks.setPuntos({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/ghost.jpg")}, 5);
    EXPECT_EQ(marks.get(QStringLiteral("/p/a.jpg")), (PhotoMarks{QStringLiteral("COLOR2"), 5}));
    EXPECT_FALSE(marks.contains(QStringLiteral("/p/ghost.jpg")));
    EXPECT_EQ(marks.size(), 1);
}

} // namespace
