// The naming rule of saved projects and the check a file must pass before it
// may replace the working catalogue.
#include "mainwindow/projects/ProjectFile.h"
#include "services/CatalogueService.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct NameCase {
    const char* chosen;
    const char* saved;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.chosen << " -> " << c.saved; }

class ProjectExtension : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProjectExtension, AppendsQxpUnlessPresentInAnyCase)
{
    EXPECT_EQ(ConExtensionQxp(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().saved));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProjectExtension,
    ::testing::Values(NameCase{"/p/shoot", "/p/shoot.qxp"}, NameCase{"/p/shoot.qxp", "/p/shoot.qxp"},
                      NameCase{"/p/shoot.QXP", "/p/shoot.QXP"}, NameCase{"/p/shoot.QxP", "/p/shoot.QxP"},
                      NameCase{"/p/shoot.jpg", "/p/shoot.jpg.qxp"}, NameCase{"/p/shoot.qxp.bak", "/p/shoot.qxp.bak.qxp"},
                      NameCase{"/p/shootqxp", "/p/shootqxp.qxp"}, NameCase{"/p.qxp/shoot", "/p.qxp/shoot.qxp"},
                      NameCase{"/p/shoot.", "/p/shoot..qxp"}, NameCase{"/p/bodas 2024/o'brien", "/p/bodas 2024/o'brien.qxp"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ProjectPhotoFolder, IsThePartBeforeTheLastSlash)
{
    EXPECT_EQ(CarpetaDeFoto(QStringLiteral("/a/b/p.jpg")), QStringLiteral("/a/b"));
    EXPECT_EQ(CarpetaDeFoto(QStringLiteral("/p.jpg")), QStringLiteral("/"));
    EXPECT_EQ(CarpetaDeFoto(QString()), QString());
    EXPECT_EQ(CarpetaDeFoto(QStringLiteral("p.jpg")), QString());
}

class ProjectCheck : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    void write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A catalogue as the program makes it, with `rows` photos under /shoot.
    QString catalogue(const char* name, int rows, const char* extra = nullptr) const
    {
        const QString path = file(name);
        std::vector<testing_support::CatalogueRow> photos;
        for (int i = 0; i < rows; ++i)
            photos.push_back({QStringLiteral("/shoot/p%1.jpg").arg(i), 0, QStringLiteral("NEGRO"), i, 0});
        EXPECT_TRUE(testing_support::buildCatalogue(path, photos));
        if (extra) {
            EXPECT_TRUE(testing_support::execOn(path, QString::fromUtf8(extra)));
        }
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ProjectCheck, ACatalogueGivesItsFirstPhotoAndRowCount)
{
    const QString path = catalogue("ok.qxp", 3, "DELETE FROM IndiceFicheros WHERE Id=1;");
    const ProjectFileInfo info = CatalogueService::readProjectFile(path);
    EXPECT_TRUE(info.valid) << info.problem.toStdString();
    EXPECT_EQ(info.firstPath, QStringLiteral("/shoot/p1.jpg")); // the lowest Id left
    EXPECT_EQ(info.rows, 2);
}

TEST_F(ProjectCheck, OnlyPhotosSayWhereTheFolderIs)
{
    const QString path = catalogue("odd.qxp", 0,
                                   "INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES"
                                   " ('/etc/passwd', '0', 'NEGRO', '0', '0'), ('notes.txt', '0', 'NEGRO', '1', '0'),"
                                   " ('C:\\Fotos\\a.JPG', '0', 'NEGRO', '2', '0'), ('/shoot/b.nef', '0', 'NEGRO', '3', '0'),"
                                   " ('/other/c.jpg', '0', 'NEGRO', '4', '0')");
    const ProjectFileInfo info = CatalogueService::readProjectFile(path);
    EXPECT_TRUE(info.valid) << info.problem.toStdString();
    EXPECT_EQ(info.firstPath, QStringLiteral("/shoot/b.nef"));
    EXPECT_EQ(info.rows, 5);
    EXPECT_EQ(info.rowsWithFolder, 3); // the Windows path can still be relocated
}

TEST_F(ProjectCheck, AnEmptyCatalogueIsValidWithoutAFolder)
{
    const ProjectFileInfo info = CatalogueService::readProjectFile(catalogue("empty-rows.qxp", 0));
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.firstPath, QString());
    EXPECT_EQ(info.rows, 0);
}

TEST_F(ProjectCheck, FilesThatAreNoCatalogueAreRefused)
{
    const QString empty = file("empty.qxp");
    write(empty, {});
    const QString text = file("text.qxp");
    write(text, QByteArray("these are not the photos you are looking for\n").repeated(200));
    const QString full = catalogue("full.qxp", 400);
    const QString truncated = file("truncated.qxp");
    QFile source(full);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(truncated, source.readAll().left(int(source.size() / 2)));
    const QString otherDatabase = file("other.qxp");
    {
        sqlite3* db = nullptr;
        sqlite3_open(otherDatabase.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Path_Imagen TEXT);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    for (const QString& path : {empty, text, truncated, otherDatabase, file("missing.qxp"), dir.path()}) {
        const ProjectFileInfo info = CatalogueService::readProjectFile(path);
        EXPECT_FALSE(info.valid) << path.toStdString();
        EXPECT_FALSE(info.problem.isEmpty()) << path.toStdString();
    }
    // Reading never changes the file.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

} // namespace
