// What the main window does with the notices of its services: a write made
// through the catalogue service (as a tool window makes it) reaches the marks,
// the colour counts and the grid's paint without any caller mending them; a
// label colour changed in the settings store reaches the colour bands.
#include "tests/mainwindow/marcas_fixture.h"

#include "mainwindow/PhotoBadges.h"
#include "platform/color_swatch.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QElapsedTimer>

using namespace unit1_testing;

namespace {

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class Notices : public MarkingTest {
protected:
    TForm1& openFour()
    {
        return openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    }

    // The same folder in a window on screen: showing it opens the last folder.
    TForm1& openFourShown()
    {
        dir = folder(QStringLiteral("shoot"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            writeFile(path(QLatin1String(name)), 1);
        setSetting(QStringLiteral("ultimo_directorio"), dir);
        TForm1& w = makeWindow();
        w.show();
        finishIndexing();
        EXPECT_EQ(w.Directory(), dir);
        EXPECT_TRUE(waitUntil([&] { return grid()->viewport()->isVisible(); }));
        settle();
        return w;
    }

    // Waits until the grid has stopped painting (thumbnails and badges arriving).
    void settle()
    {
        TForm1TestAccess::Insignias(*window)->waitForIdle();
        PaintCounter counter(grid()->viewport());
        QElapsedTimer quiet;
        quiet.start();
        int seen = 0;
        waitUntil([&] {
            if (counter.paints != seen) {
                seen = counter.paints;
                quiet.restart();
            }
            return quiet.elapsed() > 300;
        }, 5000);
    }

    // The texts of ColorBox1's nine items: COLOR1..COLOR7, NEGRO, all.
    QStringList counts() const
    {
        QStringList texts;
        for (int i = 0; i < TForm1TestAccess::ui(*window)->ColorBox1->count(); ++i)
            texts << TForm1TestAccess::ui(*window)->ColorBox1->itemText(i);
        return texts;
    }
};

// ---- Writes of the catalogue service: marks and counts follow the notice ----

struct WriteCase {
    const char* name;
    std::function<DbResult(CatalogueService&, const std::function<QString(const char*)>& path)> write;
    QStringList counts; // ColorBox1 afterwards
    std::function<void(const CatalogMarks&, const std::function<QString(const char*)>& path)> marks;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ServiceWrite : public Notices, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ServiceWrite, ReachesMarksAndColourCountsWithoutAnyCallerHelping)
{
    TForm1& w = openFour();
    ASSERT_EQ(counts(), (QStringList{"0", "0", "0", "0", "0", "0", "0", "4", "4"}));
    const auto at = [this](const char* name) { return path(QLatin1String(name)); };

    const DbResult result = GetParam().write(w.catalogue(), at);

    ASSERT_TRUE(result) << result.message.toStdString();
    EXPECT_EQ(counts(), GetParam().counts);
    GetParam().marks(TForm1TestAccess::Marcas(w), at);
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ServiceWrite,
    ::testing::Values(
        WriteCase{"Label",
                  [](CatalogueService& c, auto& at) { return c.setLabel({at("a.jpg"), at("c.jpg")}, QStringLiteral("COLOR5")); },
                  {"0", "0", "0", "0", "2", "0", "0", "2", "4"},
                  [](const CatalogMarks& m, auto& at) {
                      EXPECT_EQ(m.get(at("a.jpg")).color, QStringLiteral("COLOR5"));
                      EXPECT_EQ(m.get(at("c.jpg")).color, QStringLiteral("COLOR5"));
                      EXPECT_EQ(m.get(at("b.jpg")).color, QStringLiteral("NEGRO"));
                  }},
        WriteCase{"Stars", [](CatalogueService& c, auto& at) { return c.setStars({at("b.jpg")}, 4); },
                  {"0", "0", "0", "0", "0", "0", "0", "4", "4"},
                  [](const CatalogMarks& m, auto& at) { EXPECT_EQ(m.get(at("b.jpg")).puntos, 4); }},
        WriteCase{"NewPhoto", [](CatalogueService& c, auto& at) { return c.addPhoto(at("e.jpg")); },
                  {"0", "0", "0", "0", "0", "0", "0", "5", "5"},
                  [](const CatalogMarks& m, auto& at) { EXPECT_TRUE(m.contains(at("e.jpg"))); }},
        WriteCase{"RemovedPhoto", [](CatalogueService& c, auto& at) { return c.removePhoto(at("d.jpg")); },
                  {"0", "0", "0", "0", "0", "0", "0", "3", "3"},
                  [](const CatalogMarks& m, auto& at) { EXPECT_FALSE(m.contains(at("d.jpg"))); }},
        WriteCase{"RemovedPhotos", [](CatalogueService& c, auto& at) { return c.removePhotos({at("a.jpg"), at("b.jpg")}); },
                  {"0", "0", "0", "0", "0", "0", "0", "2", "2"},
                  [](const CatalogMarks& m, auto&) { EXPECT_EQ(m.size(), 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Notices, ALabelWrittenThroughTheServiceIsPaintedAndRepaints)
{
    TForm1& w = openFourShown();
    ASSERT_EQ(w.gridFileName(0), path(QStringLiteral("a.jpg")));
    EXPECT_EQ(bandPixel(*window, 0), QColor(Qt::white)); // no label: no band

    PaintCounter painted(grid()->viewport());
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("a.jpg"))}, QStringLiteral("COLOR3")));

    EXPECT_EQ(bandPixel(*window, 0), w.settings().labelColor(3));
    EXPECT_TRUE(waitUntil([&] { return painted.paints > 0; })) << "the grid was not repainted";
}

TEST_F(Notices, AReloadAfterAChangeBehindTheServicesBackIsCountedToo)
{
    TForm1& w = openFour();
    ASSERT_TRUE(w.catalogExec(QStringLiteral("UPDATE IndiceFicheros SET Color='COLOR1'")));
    // A raw statement leaves marks and counts as they were...
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("a.jpg"))).color, QStringLiteral("NEGRO"));
    EXPECT_EQ(counts().at(0), QStringLiteral("0"));
    // ...until the catalogue is read again.
    ASSERT_TRUE(w.catalogue().reloadMarks());
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("a.jpg"))).color, QStringLiteral("COLOR1"));
    EXPECT_EQ(counts(), (QStringList{"4", "0", "0", "0", "0", "0", "0", "0", "4"}));
}

TEST_F(Notices, AFailedWriteChangesNeitherMarksNorCounts)
{
    TForm1& w = openFour();
    ASSERT_TRUE(QFile::remove(TForm1TestAccess::catalogPath(w)));
    EXPECT_EQ(w.catalogue().setLabel({path(QStringLiteral("a.jpg"))}, QStringLiteral("COLOR2")).error, DbError::Missing);
    EXPECT_EQ(TForm1TestAccess::Marcas(w).get(path(QStringLiteral("a.jpg"))).color, QStringLiteral("NEGRO"));
    EXPECT_EQ(counts(), (QStringList{"0", "0", "0", "0", "0", "0", "0", "4", "4"}));
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty()); // the service itself shows nothing
}

// ---- The settings store's colours reach the paint ----

TEST_F(Notices, AColourChangedInTheStoreReachesTheBandsAtOnce)
{
    TForm1& w = openFourShown();
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("b.jpg"))}, QStringLiteral("COLOR6")));
    const int b = w.gridIndexOf(path(QStringLiteral("b.jpg")));
    ASSERT_EQ(bandPixel(*window, b), w.settings().labelColor(6));
    settle();
    PaintCounter painted(grid()->viewport());

    const QColor picked(0x12, 0x9A, 0x3C);
    w.settings().setLabelColor(6, picked);

    EXPECT_EQ(bandPixel(*window, b), picked);
    EXPECT_EQ(bandPixel(*window, 0), QColor(Qt::white));
    EXPECT_TRUE(waitUntil([&] { return painted.paints > 0; })) << "the grid was not repainted";
    // The main window's swatches wait for the options window's Accept.
    EXPECT_NE(plat::swatchColor(TForm1TestAccess::ui(w)->Image17), picked);
}

TEST_F(Notices, ColoursReloadedFromTheDatabaseReachTheBandsToo)
{
    TForm1& w = openFour();
    ASSERT_TRUE(w.catalogue().setLabel({path(QStringLiteral("a.jpg"))}, QStringLiteral("COLOR1")));
    ASSERT_TRUE(SQLiteControl::SQLite_Exec(config(), QStringLiteral("UPDATE colores SET hex_color='#abcdef' WHERE nombre_color='COLOR1'")));
    ASSERT_TRUE(w.settings().loadLabelColours());
    EXPECT_EQ(bandPixel(*window, 0), QColor(0xAB, 0xCD, 0xEF));
}

} // namespace
