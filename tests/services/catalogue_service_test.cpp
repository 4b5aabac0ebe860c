// The catalogue service on a catalogue file of its own: its writes keep the
// marks in memory in step and tell once what they changed; refused values,
// failures and a missing file leave both the file and the marks alone.
#include "services/CataloguePathRewrite.h"
#include "services/CatalogueService.h"
#include "services/SQLiteRows.h"
#include "tests/support/catalogue_builder.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Lets gtest print PhotoMarks in failure messages as its colour and stars.
static void PrintTo(const PhotoMarks& m, std::ostream* os) { *os << "{" << m.color.toStdString() << ", " << m.puntos << "}"; }

namespace {

using testing_support::buildCatalogue;
using testing_support::CatalogueRow;
using What = MarksChange::What;

// Rows of the catalogue as "path color orden puntos", by Id.
QStringList rowsOf(const QString& file)
{
    QStringList rows;
    // The file is opened read-only, so listing its rows never writes to it.
    sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
    db.forEachRow(QStringLiteral("SELECT Path_Imagen, Color, Orden, Puntos FROM IndiceFicheros ORDER BY Id"),
                  [&rows](const sqlite_rows::Row& row) {
                      // The fields are joined with single spaces. Callers that split the string
                      // again rely on these paths having no spaces.
                      rows << QStringLiteral("%1 %2 %3 %4").arg(row.text(0), row.text(1), row.text(2), row.text(3));
                  });
    return rows;
}

// Every test starts from three rows, a, b and c, with Orden 0, 1 and 2, and with their marks
// already loaded.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("QXFileList-1"));
        ASSERT_TRUE(buildCatalogue(file, {{a, 10, QStringLiteral("COLOR1"), 0, 2},
                                          {b, 20, QStringLiteral("NEGRO"), 1, 0},
                                          {c, 30, QStringLiteral("COLOR7"), 2, 5}}));
        service.setPath(file);
        ASSERT_TRUE(service.reloadMarks());
        // Connected after the first reload, so notices holds only what the test itself causes.
        QObject::connect(&service, &CatalogueService::marksChanged, [this](const MarksChange& c) { notices.push_back(c); });
    }

    QTemporaryDir dir;
    QString file;
    const QString a = QStringLiteral("/shoot/a.jpg");
    // The apostrophe checks that written statements quote paths correctly.
    const QString b = QStringLiteral("/shoot/it's.jpg");
    const QString c = QStringLiteral("/shoot/c.jpg");
    CatalogueService service;
    std::vector<MarksChange> notices;
};

// ---- Every write of marks: the file, the marks in memory and one notice ----

struct WriteCase {
    const char* name;
    // Makes one call on the service with the three fixture paths.
    std::function<DbResult(CatalogueService&, const QString& a, const QString& b, const QString& c)> write;
    What what;
    // The paths the single notice must carry, in that order.
    std::function<QStringList(const QString& a, const QString& b, const QString& c)> told;
    std::function<QStringList(const QString& a, const QString& b, const QString& c)> rows; // as rowsOf gives them
    // Checks on the marks in memory after the write.
    std::function<void(const CatalogMarks&, const QString& a, const QString& b, const QString& c)> marks;
};

// Lets gtest print a case by its name.
void PrintTo(const WriteCase& w, std::ostream* os) { *os << w.name; }

class CatalogueWrite : public Catalogue, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CatalogueWrite, ReachesFileAndMarksAndIsToldOnce)
{
    const WriteCase& w = GetParam();
    const DbResult result = w.write(service, a, b, c);
    // The service's message is printed if the write fails.
    ASSERT_TRUE(result) << result.message.toStdString();
    // A successful write reports the statement it ran.
    EXPECT_FALSE(result.statement.isEmpty());
    EXPECT_EQ(rowsOf(file), w.rows(a, b, c));
    w.marks(service.marks(), a, b, c);
    // Exactly one notice per write, however many photos it touched.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].what, w.what);
    EXPECT_EQ(notices[0].paths, w.told(a, b, c));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CatalogueWrite,
    ::testing::Values(
        WriteCase{"Label",
                  [](CatalogueService& s, auto& a, auto& b, auto&) { return s.setLabel({b, a}, QStringLiteral("COLOR3")); },
                  What::Labels, [](auto& a, auto& b, auto&) { return QStringList{b, a}; },
                  [](auto& a, auto& b, auto& c) {
                      // Only a and b take COLOR3; Orden and Puntos stay as built.
                      return QStringList{a + " COLOR3 0 2", b + " COLOR3 1 0", c + " COLOR7 2 5"};
                  },
                  [](const CatalogMarks& m, auto& a, auto& b, auto& c) {
                      EXPECT_EQ(m.get(a), (PhotoMarks{QStringLiteral("COLOR3"), 2}));
                      EXPECT_EQ(m.get(b), (PhotoMarks{QStringLiteral("COLOR3"), 0}));
                      EXPECT_EQ(m.get(c), (PhotoMarks{QStringLiteral("COLOR7"), 5}));
                  }},
        WriteCase{"NoLabel",
                  [](CatalogueService& s, auto& a, auto&, auto&) { return s.setLabel({a}, QStringLiteral("NEGRO")); },
                  What::Labels, [](auto& a, auto&, auto&) { return QStringList{a}; },
                  [](auto& a, auto& b, auto& c) {
                      return QStringList{a + " NEGRO 0 2", b + " NEGRO 1 0", c + " COLOR7 2 5"};
                  },
                  [](const CatalogMarks& m, auto& a, auto&, auto&) { EXPECT_EQ(m.get(a).color, QStringLiteral("NEGRO")); }},
        WriteCase{"Stars", [](CatalogueService& s, auto&, auto& b, auto& c) { return s.setStars({c, b}, 0); }, What::Stars,
                  [](auto&, auto& b, auto& c) { return QStringList{c, b}; },
                  [](auto& a, auto& b, auto& c) {
                      // Only c changes, from 5 stars to 0; b already had 0.
                      return QStringList{a + " COLOR1 0 2", b + " NEGRO 1 0", c + " COLOR7 2 0"};
                  },
                  [](const CatalogMarks& m, auto& a, auto&, auto& c) {
                      EXPECT_EQ(m.get(c), (PhotoMarks{QStringLiteral("COLOR7"), 0}));
                      EXPECT_EQ(m.get(a).puntos, 2);
                  }},
        // b is hidden by a filter: it keeps its place, c and a swap theirs.
        WriteCase{"OrderWithAHiddenPhoto", [](CatalogueService& s, auto& a, auto&, auto& c) { return s.setOrder({c, a}); },
                  What::Order, [](auto& a, auto& b, auto& c) { return QStringList{c, b, a}; },
                  [](auto& a, auto& b, auto& c) {
                      // c takes the first shown place, 0, b keeps 1, and a takes the remaining 2.
                      return QStringList{a + " COLOR1 2 2", b + " NEGRO 1 0", c + " COLOR7 0 5"};
                  },
                  [](const CatalogMarks& m, auto&, auto&, auto&) { EXPECT_EQ(m.size(), 3); }},
        WriteCase{"NewPhoto",
                  [](CatalogueService& s, auto&, auto&, auto&) { return s.addPhoto(QStringLiteral("/shoot/new.jpg")); },
                  What::Rows, [](auto&, auto&, auto&) { return QStringList{QStringLiteral("/shoot/new.jpg")}; },
                  [](auto& a, auto& b, auto& c) {
                      // The new row reads NEGRO with Orden 0 and Puntos 0, while its marks in
                      // memory equal a default PhotoMarks.
                      return QStringList{a + " COLOR1 0 2", b + " NEGRO 1 0", c + " COLOR7 2 5",
                                         QStringLiteral("/shoot/new.jpg NEGRO 0 0")};
                  },
                  [](const CatalogMarks& m, auto&, auto&, auto&) {
                      EXPECT_TRUE(m.contains(QStringLiteral("/shoot/new.jpg")));
                      EXPECT_EQ(m.get(QStringLiteral("/shoot/new.jpg")), PhotoMarks{});
                      EXPECT_EQ(m.size(), 4);
                  }},
        WriteCase{"RemovedPhoto", [](CatalogueService& s, auto&, auto& b, auto&) { return s.removePhoto(b); }, What::Rows,
                  [](auto&, auto& b, auto&) { return QStringList{b}; },
                  [](auto& a, auto&, auto& c) { return QStringList{a + " COLOR1 0 2", c + " COLOR7 2 5"}; },
                  [](const CatalogMarks& m, auto&, auto& b, auto&) {
                      EXPECT_FALSE(m.contains(b));
                      EXPECT_EQ(m.size(), 2);
                  }},
        WriteCase{"RemovedPhotos", [](CatalogueService& s, auto& a, auto& b, auto&) { return s.removePhotos({a, b}); },
                  What::Rows, [](auto& a, auto& b, auto&) { return QStringList{a, b}; },
                  [](auto&, auto&, auto& c) { return QStringList{c + " COLOR7 2 5"}; },
                  [](const CatalogMarks& m, auto&, auto&, auto& c) {
                      EXPECT_EQ(m.size(), 1);
                      EXPECT_TRUE(m.contains(c));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The grid order under a filter: the places a catalogue already holds ----

struct PlacesCase {
    const char* name;
    std::vector<std::pair<const char*, qint64>> rows; // name and Orden, in insertion order
    QStringList shown;                                // the grid's new order
    QStringList places;                               // "name orden" by insertion, afterwards
};

void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }

// Builds its own catalogue instead of using the fixture's three rows.
class CatalogueOrderPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(CatalogueOrderPlaces, ShownPhotosTakeTheShownPlacesAndHiddenOnesKeepTheirs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("QXFileList-1"));
    const auto full = [](const QString& name) { return QStringLiteral("/shoot/") + name; };
    std::vector<CatalogueRow> rows;
    for (const auto& [name, orden] : GetParam().rows)
        rows.push_back({full(QLatin1String(name)), 10, QStringLiteral("NEGRO"), orden, 0});
    ASSERT_TRUE(buildCatalogue(file, rows));
    CatalogueService service;
    service.setPath(file);
    QStringList shown;
    for (const QString& name : GetParam().shown)
        shown << full(name);

    ASSERT_TRUE(service.setOrder(shown));

    QStringList places;
    QSet<QString> numbers;
    // Collects "name orden" for each row and fails if two rows share an Orden.
    for (const QString& row : rowsOf(file)) {
        // Splitting on spaces works because these paths contain none; parts[2] is the Orden.
        const QStringList parts = row.split(QLatin1Char(' '));
        places << QFileInfo(parts[0]).fileName() + QLatin1Char(' ') + parts[2];
        EXPECT_FALSE(numbers.contains(parts[2])) << "two rows on place " << parts[2].toStdString();
        numbers.insert(parts[2]);
    }
    EXPECT_EQ(places, GetParam().places);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueOrderPlaces,
    ::testing::Values(
        // Numbers left free by deleted photos are closed up; the hidden photo
        // keeps its place among the others.
        PlacesCase{"GapsAreClosed", {{"a", 0}, {"b", 2}, {"c", 5}, {"d", 7}}, {"d", "a", "c"},
                   {"a 2", "b 1", "c 3", "d 0"}},
        PlacesCase{"NothingHidden", {{"a", 0}, {"b", 1}, {"c", 2}}, {"c", "a", "b"}, {"a 1", "b 2", "c 0"}},
        // A photo the folder watching added starts on 0 beside a hidden one:
        // it comes after it in the catalogue's order, and the numbers follow.
        PlacesCase{"ASharedPlaceIsNumberedAfresh", {{"a", 0}, {"b", 1}, {"c", 2}, {"new", 0}}, {"c", "b", "new"},
                   {"a 0", "b 2", "c 1", "new 3"}},
        // Photos the catalogue does not hold take no place.
        PlacesCase{"UnknownPhotosAreLeftOut", {{"a", 0}, {"b", 1}}, {"x", "b", "a"}, {"a 1", "b 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is refused or fails changes nothing and tells nothing ----

struct RefusedCase {
    const char* name;
    // Makes one call with the fixture's photo a.
    std::function<DbResult(CatalogueService&, const QString& a)> write;
};

void PrintTo(const RefusedCase& r, std::ostream* os) { *os << r.name; }

class CatalogueRefusal : public Catalogue, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CatalogueRefusal, LeavesFileAndMarksAsTheyWere)
{
    // A snapshot of the file before the refused call.
    const QStringList before = rowsOf(file);
    const DbResult result = GetParam().write(service, a);
    EXPECT_EQ(result.error, DbError::Rejected);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(result.statement.isEmpty()); // nothing ran
    EXPECT_EQ(rowsOf(file), before);
    // a keeps the marks it was built with in SetUp.
    EXPECT_EQ(service.marksOf(a), (PhotoMarks{QStringLiteral("COLOR1"), 2}));
    EXPECT_TRUE(notices.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, CatalogueRefusal,
    ::testing::Values(RefusedCase{"EighthColour", [](CatalogueService& s, auto& a) { return s.setLabel({a}, QStringLiteral("COLOR8")); }},
                      RefusedCase{"LowerCaseCode", [](CatalogueService& s, auto& a) { return s.setLabel({a}, QStringLiteral("color1")); }},
                      RefusedCase{"EmptyCode", [](CatalogueService& s, auto& a) { return s.setLabel({a}, QString()); }},
                      RefusedCase{"QuoteInCode", [](CatalogueService& s, auto& a) { return s.setLabel({a}, QStringLiteral("COLOR1'")); }},
                      RefusedCase{"NegativeStars", [](CatalogueService& s, auto& a) { return s.setStars({a}, -1); }},
                      RefusedCase{"SixStars", [](CatalogueService& s, auto& a) { return s.setStars({a}, 6); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty lists, and adding a photo the catalogue already holds, succeed without running any
// statement.
TEST_F(Catalogue, NoPhotosAndAKnownPhotoRunNothing)
{
    const QStringList before = rowsOf(file);
    for (const DbResult& r : {service.setLabel({}, QStringLiteral("COLOR2")), service.setStars({}, 3), service.setOrder({}),
                              service.removePhotos({}), service.addPhoto(b)}) {
        EXPECT_TRUE(r);
        EXPECT_TRUE(r.statement.isEmpty());
    }
    EXPECT_EQ(rowsOf(file), before);
    EXPECT_TRUE(notices.empty());
}

TEST_F(Catalogue, AFailedWriteLeavesTheMarksAndTellsNothing)
{
    // Every write of this table is refused by the database itself.
    ASSERT_TRUE(testing_support::execOn(
        file, QStringLiteral("CREATE TRIGGER no_updates BEFORE UPDATE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'locked'); END;"
                             "CREATE TRIGGER no_deletes BEFORE DELETE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'locked'); END;")));
    // Each write runs a statement the triggers abort, and returns Failed carrying the trigger's
    // text.
    for (const DbResult& r : {service.setLabel({a}, QStringLiteral("COLOR4")), service.setStars({a}, 1), service.setOrder({c, b, a}),
                              service.removePhoto(a), service.removePhotos({a, b})}) {
        EXPECT_EQ(r.error, DbError::Failed) << r.statement.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("locked"))) << r.message.toStdString();
    }
    // After the failures a still has its SetUp marks and is still in the marks.
    EXPECT_EQ(service.marksOf(a), (PhotoMarks{QStringLiteral("COLOR1"), 2}));
    EXPECT_TRUE(service.marks().contains(a));
    EXPECT_TRUE(notices.empty());
}

TEST_F(Catalogue, AMissingCatalogueIsNeverCreatedByAReadOrAWrite)
{
    // The file is gone, but the service still points at it.
    ASSERT_TRUE(QFile::remove(file));
    // Each output starts with a non-default value, so the test can see every failed read reset it.
    QStringList paths{QStringLiteral("kept")};
    LabelCounts counts;
    counts.negro = 9;
    bool known = true;
    bool unsaved = true;
    QString version = QStringLiteral("kept");
    const DbResult results[] = {
        service.setLabel({a}, QStringLiteral("COLOR2")), service.setStars({a}, 2), service.setOrder({a}),
        service.addPhoto(QStringLiteral("/shoot/n.jpg")), service.removePhoto(a), service.removePhotos({a}),
        service.setSize(a), service.markUnsaved(), service.markSaved(), service.writeVersion(QStringLiteral("130")),
        service.photos(PhotoFilter::everything(), &paths), service.countLabels(&counts), service.contains(a, &known),
        service.readUnsaved(&unsaved), service.readVersion(&version), service.copyTo(dir.filePath(QStringLiteral("p.qxp"))),
    };
    for (const DbResult& r : results)
        EXPECT_EQ(r.error, DbError::Missing) << r.statement.toStdString();
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(counts.negro, 0);
    EXPECT_FALSE(known);
    EXPECT_FALSE(unsaved);
    EXPECT_TRUE(version.isEmpty());
    // Neither the catalogue nor the copy's target was created.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("p.qxp"))));
    // The marks in memory were the last ones read; only a reload empties them.
    EXPECT_TRUE(notices.empty());
    // The reload fails with Missing, and it is the only call here that empties the marks and sends
    // a notice.
    EXPECT_EQ(service.reloadMarks().error, DbError::Missing);
    EXPECT_EQ(service.marks().size(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].what, What::Everything);
}

// ---- Reads ----

TEST_F(Catalogue, CountsTakeTheEightCodesExactly)
{
    // The lower-case code, COLOR8 and NULL are not counted under any code.
    ASSERT_TRUE(testing_support::execOn(file, QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Color) VALUES "
                                                             "('/x/1', 'color1'), ('/x/2', 'COLOR8'), ('/x/3', NULL), "
                                                             "('/x/4', 'COLOR1'), ('/x/5', 'NEGRO')")));
    LabelCounts counts;
    ASSERT_TRUE(service.countLabels(&counts));
    // COLOR1 counts a and /x/4, COLOR7 counts c, and NEGRO counts b and /x/5. The total, 5, counts
    // only these recognised rows out of the eight.
    EXPECT_EQ(counts.color, (std::array<int, 7>{2, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(counts.negro, 2);
    EXPECT_EQ(counts.total, 5);
}

struct FilterCase {
    const char* name;
    PhotoFilter filter;
    std::vector<int> shown; // indexes into the fixture's rows below
};

void PrintTo(const FilterCase& f, std::ostream* os) { *os << f.name; }

class CatalogueFilter : public Catalogue, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CatalogueFilter, ShowsTheMatchingPhotosInTheirOrder)
{
    // Grid order d, b, c, a, e; stars 2, 0, 5, 2, 1.
    const QStringList names = {a, b, c, QStringLiteral("/shoot/d.jpg"), QStringLiteral("/shoot/e.jpg")};
    // The fixture's file is rebuilt with these five rows, all with size 0.
    ASSERT_TRUE(buildCatalogue(file, {{names[0], 0, QStringLiteral("COLOR1"), 3, 2},
                                      {names[1], 0, QStringLiteral("NEGRO"), 1, 0},
                                      {names[2], 0, QStringLiteral("COLOR7"), 2, 5},
                                      {names[3], 0, QStringLiteral("COLOR1"), 0, 2},
                                      {names[4], 0, QStringLiteral("COLOR2"), 4, 1}}));
    QStringList expected;
    for (int i : GetParam().shown)
        expected << names[i];
    QStringList paths;
    // The read's message is printed if it fails.
    const DbResult read = service.photos(GetParam().filter, &paths);
    ASSERT_TRUE(read) << read.message.toStdString();
    EXPECT_EQ(paths, expected);
}

// With 6, d, a, c and e come back as c, d, a, e; with 7, as e, d, a, c. Either way b, with no
// stars, is left out, and d stays before a as in grid order.
INSTANTIATE_TEST_SUITE_P(
    Filters, CatalogueFilter,
    ::testing::Values(FilterCase{"Everything", PhotoFilter::everything(), {3, 1, 2, 0, 4}},
                      FilterCase{"OneLabel", PhotoFilter::withLabels({QStringLiteral("COLOR1")}), {3, 0}},
                      FilterCase{"TwoLabels", PhotoFilter::withLabels({QStringLiteral("COLOR2"), QStringLiteral("NEGRO")}), {1, 4}},
                      FilterCase{"NoLabelAskedShowsNothing", PhotoFilter::withLabels({}), {}},
                      FilterCase{"NoStars", PhotoFilter::withStars(0), {1}},
                      FilterCase{"TwoStars", PhotoFilter::withStars(2), {3, 0}},
                      FilterCase{"MostStarsFirst", PhotoFilter::withStars(6), {2, 3, 0, 4}},
                      FilterCase{"FewestStarsFirst", PhotoFilter::withStars(7), {4, 3, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalogue, ReloadTellsEverythingAndShowsChangesMadeBehindItsBack)
{
    // A raw write behind the service's back.
    ASSERT_TRUE(testing_support::execOn(file, QStringLiteral("UPDATE IndiceFicheros SET Color='COLOR6', Puntos='1'")));
    EXPECT_EQ(service.marksOf(b).color, QStringLiteral("NEGRO")); // raw writes do not reach the marks
    ASSERT_TRUE(service.reloadMarks());
    EXPECT_EQ(service.marksOf(b), (PhotoMarks{QStringLiteral("COLOR6"), 1}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].what, What::Everything);
    // A full reload carries no paths and says the label counts may change.
    EXPECT_TRUE(notices[0].paths.isEmpty());
    EXPECT_TRUE(notices[0].countsMayChange());
}

TEST_F(Catalogue, TheUnsavedFlagAndTheVersionRoundTrip)
{
    // Starts true so the read must set it false.
    bool unsaved = true;
    ASSERT_TRUE(service.readUnsaved(&unsaved));
    EXPECT_FALSE(unsaved);
    ASSERT_TRUE(service.markUnsaved());
    ASSERT_TRUE(service.readUnsaved(&unsaved));
    EXPECT_TRUE(unsaved);
    QString version;
    ASSERT_TRUE(service.readVersion(&version));
    // The fixture's catalogue reads back "120" as its version.
    EXPECT_EQ(version, QStringLiteral("120"));
    ASSERT_TRUE(service.writeVersion(QStringLiteral("130")));
    ASSERT_TRUE(service.readVersion(&version));
    EXPECT_EQ(version, QStringLiteral("130"));
    EXPECT_TRUE(notices.empty()); // no marks changed
}

// ---- The file as a whole ----

TEST_F(Catalogue, CreateWritesTheSchemaOnceAndEmptiesTheMarks)
{
    // A new path in the same folder. setPath alone does not create the file.
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    service.setPath(fresh);
    const CatalogueService::Creation made = service.create(QStringLiteral("120"));
    EXPECT_TRUE(made.ok());
    EXPECT_EQ(service.marks().size(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].what, What::Everything);
    const ProjectFileInfo info = CatalogueService::readProjectFile(fresh);
    // Prints the reported problem if the new file is not valid.
    EXPECT_TRUE(info.valid) << info.problem.toStdString();
    EXPECT_EQ(info.rows, 0);

    // Over a catalogue that is already there, each schema statement fails on its own.
    const CatalogueService::Creation again = service.create(QStringLiteral("120"));
    EXPECT_TRUE(again.file);
    EXPECT_EQ(again.failedStatements.size(), 3u); // the three tables; their rows go in again
}

TEST_F(Catalogue, ACreateThatCannotMakeTheFileSaysSo)
{
    // The parent folder does not exist, so the file cannot be made and no schema statement is
    // tried.
    service.setPath(dir.filePath(QStringLiteral("no-such-folder/catalog")));
    const CatalogueService::Creation made = service.create(QStringLiteral("120"));
    EXPECT_EQ(made.file.error, DbError::Unreadable);
    EXPECT_TRUE(made.failedStatements.empty());
}

TEST_F(Catalogue, AProjectCopiedInReplacesFileAndMarksWhole)
{
    const QString project = dir.filePath(QStringLiteral("shoot.qxp"));
    // The project holds COLOR5 for all three photos. a is then changed in the live file only, so
    // the import must bring COLOR5 back.
    ASSERT_TRUE(service.setLabel({a, b, c}, QStringLiteral("COLOR5")));
    ASSERT_TRUE(service.copyTo(project));
    ASSERT_TRUE(service.setLabel({a}, QStringLiteral("COLOR2")));
    // The project is made read-only before it is imported.
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner));
    // Cleared of the notices from the writes above.
    notices.clear();

    RowRepairs repairs;
    // The folder matches the stored paths, so no row needs repair.
    ASSERT_TRUE(service.importProject(project, QStringLiteral("/shoot"), &repairs));

    EXPECT_EQ(repairs.total(), 0);
    EXPECT_EQ(rowsOf(file), rowsOf(project));
    EXPECT_EQ(service.marksOf(a).color, QStringLiteral("COLOR5"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].what, What::Everything);
    // The copy of a read-only project still takes new marks.
    EXPECT_TRUE(service.setLabel({a}, QStringLiteral("COLOR3")));
    EXPECT_EQ(service.marksOf(a).color, QStringLiteral("COLOR3"));
}

TEST_F(Catalogue, PathsAreRewrittenByIdAllOrNothing)
{
    std::vector<CatalogueRowPath> rows;
    // The rows come in Id order, so rows[1] is b.
    ASSERT_TRUE(CatalogueService::readRowPaths(file, &rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].path, b);
    {
        CataloguePathRewrite rewrite(file);
        ASSERT_TRUE(rewrite.ok());
        ASSERT_TRUE(rewrite.setPath(rows[1].id, QStringLiteral("/moved/it's.jpg")));
        // Dropped without commit: nothing reaches the file.
    }
    EXPECT_EQ(rowsOf(file).at(1), b + QStringLiteral(" NEGRO 1 0"));
    {
        CataloguePathRewrite rewrite(file);
        ASSERT_TRUE(rewrite.setPath(rows[1].id, QStringLiteral("/moved/it's.jpg")));
        // Only after commit does the new path reach the file.
        ASSERT_TRUE(rewrite.commit());
    }
    EXPECT_EQ(rowsOf(file).at(1), QStringLiteral("/moved/it's.jpg NEGRO 1 0"));
}

} // namespace
