// The GPS panel beside a review window: the photo's position on the map,
// clicks on the map, searches, saving, resetting and deleting.
#include "geotag/CGPX.h"
#include "geotag/Form26_GPS.h"
#include "services/SQLiteTraductor.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form26_GPS.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace geotag_testing;
using testing_support::ScriptedDialogs;

namespace {

[[maybe_unused]] QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

// A stand-in review window: a photo view with the browser's place behind it.
struct FakeReview {
    QWidget window;
    QLabel* photo = new QLabel(&window);
    QWidget* browser = new QWidget(&window);
    QLabel* lat = new QLabel(QStringLiteral("40° N"), &window);
    QLabel* lon = new QLabel(QStringLiteral("3° W"), &window);
    FakeReview()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(photo);
        layout->addWidget(browser);
        browser->hide();
        window.resize(900, 700);
        window.show();
    }
    TForm26::Revision side() { return {&window, photo, browser, lat, lon, {}}; }
};

class GpsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        maps::MapEngine::instance().clearRecords();
        maps::MapEngine::instance().geocoder().clearQueries();
        panel = std::make_unique<TForm26>(host);
        panel->ladoRevision = [this] { return review.side(); };
        Form26 = panel.get();
    }
    void TearDown() override
    {
        panel->hide();
        Form26 = nullptr;
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
        EXPECT_EQ(pageTrouble(), QStringList());
    }

    QString photoAt(const char* name, std::optional<meta::GpsPosition> gps)
    {
        const QString path = dir.filePath(QLatin1String(name));
        testing_support::PhotoRecipe recipe;
        recipe.gps = gps;
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }

    // Shows the panel on a photo and waits for its map.
    bool show(const QString& photo)
    {
        host.commands().run(QStringLiteral("gps.panel.show"), photo);
        return panel->Mapa() && waitLoaded(*panel->Mapa());
    }

    Ui::TForm26& ui() { return *panel->ui; }
    maps::MapView& map() { return *panel->Mapa(); }

    QTemporaryDir dir;
    testing_support::FakeToolHost host;
    FakeReview review;
    std::unique_ptr<TForm26> panel;
};

TEST_F(GpsPanel, ShowsThePhotosPositionOnTheMapWithOneMarker)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    panel->Muestra(review.side(), photo);
    ASSERT_TRUE(waitLoaded(map()));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("40.4168"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("-3.7038"));
    EXPECT_EQ(ui().Edit3->text(), QStringLiteral("40.4168"));
    EXPECT_TRUE(review.browser->isVisible());
    EXPECT_FALSE(review.photo->isVisible());
    ASSERT_TRUE(waitPainted(map()));
    EXPECT_EQ(markerCount(map()), 1);
    const auto centre = evalJs(map(), QStringLiteral("[map.getCenter().lat(), map.getCenter().lng(), map.getZoom()]"));
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->toList().at(0).toDouble(), 40.4168, 1e-5);
    EXPECT_NEAR(centre->toList().at(1).toDouble(), -3.7038, 1e-5);
    EXPECT_EQ(centre->toList().at(2).toInt(), 18);
}

TEST_F(GpsPanel, AClickFillsBothValuesAtOnceAndLeavesOneMarker)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    ASSERT_TRUE(show(photo));
    ASSERT_TRUE(waitPainted(map()));
    ASSERT_TRUE(clickAt(map(), 40.41685, -3.70375));
    ASSERT_TRUE(testing_support::waitUntil([&] { return ui().Edit1->text() != QStringLiteral("40.4168"); }));
    EXPECT_NEAR(ui().Edit1->text().toDouble(), 40.41685, 1e-4);
    EXPECT_NEAR(ui().Edit2->text().toDouble(), -3.70375, 1e-4);
    EXPECT_EQ(markerCount(map()), 1);
    const auto inputs = evalJs(map(), QStringLiteral("[document.getElementById('LatValue').value,"
                                                     " document.getElementById('LngValue').value]"));
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->toStringList(), (QStringList{ui().Edit1->text(), ui().Edit2->text()}));
}

} // namespace
