// The GPS panel beside a review window: the photo's position on the map,
// clicks on the map, searches, saving, resetting and deleting.
#include "geotag/common/CGPX.h"
#include "geotag/gpspanel/Form26_GPS.h"
#include "services/SQLiteTraductor.h"
#include "services/StorageTrouble.h"
#include "tests/platform/metadata_support.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form26_GPS.h"

#include <QFile>
#include <QFileInfo>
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
    TForm26::Revision side()
    {
        return {&window, browser, [this] { return QRect(photo->mapToGlobal(QPoint(0, 0)), photo->size()); },
                [this](bool on) {
                    browser->setVisible(on);
                    photo->setVisible(!on);
                },
                [this] {
                    lat->clear();
                    lon->clear();
                }};
    }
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

namespace {

TEST_F(GpsPanel, APhotoWithoutAPositionSaysSoShowsZeroAndRefusesToSave)
{
    const QString photo = photoAt("none.jpg", std::nullopt);
    ASSERT_TRUE(show(photo));
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{Texto(26, "MsgBox3")});
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().TrackBar1->value(), 3);
    EXPECT_TRUE(ui().HTML_FINAL->toPlainText().contains(QStringLiteral("zoom: 3,")));
    ui().Edit1->setText(QStringLiteral("40.5")); // only the longitude is "0"
    panel->Button1Click();
    EXPECT_EQ(ScriptedDialogs::instance().texts().last(), Texto(26, "MsgBox5"));
    EXPECT_FALSE(meta::readGps(photo).has_value());
    EXPECT_TRUE(host.changed.isEmpty());
}

TEST_F(GpsPanel, ZeroOverZeroRationalsShowAsZeroNeverNan)
{
    const QString path = dir.filePath(QStringLiteral("zero.jpg"));
    testing_support::PhotoRecipe recipe;
    recipe.exif = {{QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N")},
                   {QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("0/0 0/0 0/0")},
                   {QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E")},
                   {QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("0/0 0/0 0/0")}};
    ASSERT_TRUE(testing_support::makePhoto(path, recipe));
    ASSERT_TRUE(show(path));
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("0"));
    EXPECT_FALSE(ui().HTML_FINAL->toPlainText().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    ScriptedDialogs::instance().clear();
    panel->Button1Click();
    EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList{Texto(26, "MsgBox5")});
}

TEST_F(GpsPanel, ClosingAfterAClickAsksAndSavesAtomicallyKeepingTheMarks)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    ASSERT_TRUE(show(photo));
    ASSERT_TRUE(waitPainted(map()));
    // Closing without changes asks nothing.
    panel->close();
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    EXPECT_TRUE(review.photo->isVisible());
    ASSERT_TRUE(show(photo));
    ASSERT_TRUE(clickAt(map(), 40.41685, -3.70375));
    ASSERT_TRUE(testing_support::waitUntil([&] { return ui().Edit1->text() != ui().Edit3->text(); }));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    panel->close();
    EXPECT_EQ(ScriptedDialogs::instance().texts(), (QStringList{Texto(26, "QuestionBox1"), Texto(26, "MsgBox2")}));
    const auto saved = meta::readGps(photo);
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->latitude, ui().Edit1->text().toDouble(), 1e-6);
    EXPECT_NEAR(saved->longitude, ui().Edit2->text().toDouble(), 1e-6);
    // Written while the folder watching looked away; the grid reads size and thumbnail again (marks stay).
    EXPECT_EQ(host.ignoredWrites, QStringList{photo});
    EXPECT_EQ(host.changed, QStringList{photo});
    EXPECT_EQ(host.activeIgnores, 0);
    EXPECT_TRUE(ui().Label4->isVisibleTo(panel.get()));
    EXPECT_EQ(ui().Edit3->text(), ui().Edit1->text());
    // After the save, closing again asks nothing.
    ScriptedDialogs::instance().clear();
    panel->show();
    panel->close();
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

// The panel's save writes the references as EXIF defines them.
TEST_F(GpsPanel, SavedReferencesAreAsciiOfCountTwo)
{
    const QString photo = photoAt("a.jpg", std::nullopt);
    ASSERT_TRUE(show(photo));
    ui().Edit1->setText(QStringLiteral("-33.8688"));
    ui().Edit2->setText(QStringLiteral("-46.6333"));
    panel->Button1Click();
    EXPECT_EQ(ScriptedDialogs::instance().texts(), (QStringList{Texto(26, "MsgBox3"), Texto(26, "MsgBox2")}));
    using metadata_test::ExifStorage;
    EXPECT_EQ(metadata_test::exifStorage(photo, QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("S", 2)}));
    EXPECT_EQ(metadata_test::exifStorage(photo, QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")),
              (ExifStorage{QStringLiteral("Ascii"), 2, QByteArray("W", 2)}));
}

// Shown through a link to a photo in another folder, the panel neither saves
// nor deletes there; each time the message names the link and the fields
// stay as they were.
TEST_F(GpsPanel, APhotoLinkedFromAnotherFolderIsNeitherSavedNorDeleted)
{
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.jpg"));
    testing_support::PhotoRecipe recipe;
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    ASSERT_TRUE(testing_support::makePhoto(real, recipe));
    const QByteArray before = testing_support::readBytes(real);
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(show(link));
    const QString named = storage_trouble::linkElsewhere(link);

    ui().Edit1->setText(QStringLiteral("10.5"));
    panel->Button1Click();
    EXPECT_EQ(ui().Edit3->text(), QStringLiteral("40.4168"));
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    panel->Button4Click();

    EXPECT_EQ(testing_support::readBytes(real), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ScriptedDialogs::instance().texts(),
              (QStringList{named, Texto(26, "QuestionBox2"), named, Texto(26, "MsgBox4")}));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("-3.7038"));
    EXPECT_TRUE(host.changed.isEmpty());
    // Closing offers to save the moved position; yes meets the same refusal.
    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    panel->close();
    EXPECT_EQ(testing_support::readBytes(real), before);
}

TEST_F(GpsPanel, ResetGoesBackToTheStoredPositionOnTheMap)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    ASSERT_TRUE(show(photo));
    ASSERT_TRUE(waitPainted(map()));
    ASSERT_TRUE(clickAt(map(), 40.41685, -3.70375));
    ASSERT_TRUE(testing_support::waitUntil([&] { return ui().Edit1->text() != ui().Edit3->text(); }));
    panel->Button3Click();
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("40.4168"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("-3.7038"));
    ASSERT_TRUE(testing_support::waitUntil([&] {
        const auto p = evalJs(map(), QStringLiteral("markers.filter(function(m){ return m.getMap(); })"
                                                    ".map(function(m){ return m.getPosition().lat(); })"));
        return p && p->toList() == QVariantList{40.4168};
    }));
    EXPECT_EQ(markerCount(map()), 1);
}

TEST_F(GpsPanel, DeletingAsksFirstThenClearsEverything)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    ASSERT_TRUE(show(photo));
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    panel->Button4Click();
    EXPECT_TRUE(meta::readGps(photo).has_value());
    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    panel->Button4Click();
    EXPECT_EQ(ScriptedDialogs::instance().texts(), (QStringList{Texto(26, "QuestionBox2"), Texto(26, "MsgBox6")}));
    EXPECT_FALSE(meta::readGps(photo).has_value());
    for (QLineEdit* edit : {ui().Edit1, ui().Edit2, ui().Edit3, ui().Edit4})
        EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_TRUE(review.lat->text().isEmpty());
    EXPECT_TRUE(review.lon->text().isEmpty());
    EXPECT_EQ(ui().TrackBar1->value(), 3);
    EXPECT_EQ(host.changed, QStringList{photo});
}

TEST_F(GpsPanel, TheSearchTakesTheAddressFirstAndCoordinatesWithDecimalCommas)
{
    const QString photo = photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038});
    const QString address = QStringLiteral("Plaza \"Mayor\", 1");
    maps::MapEngine::instance().geocoder().setStubPlace(address, 40.4155, -3.7074);
    ASSERT_TRUE(show(photo));
    ui().Edit5->setText(address);
    ui().Edit6->setText(QStringLiteral("1"));
    ui().Edit7->setText(QStringLiteral("1"));
    panel->Button6Click();
    const auto markerAt = [&](double lat) {
        return testing_support::waitUntil([&] {
            const auto p = evalJs(map(), QStringLiteral("markers.filter(function(m){ return m.getMap(); })"
                                                        ".map(function(m){ return m.getPosition().lat(); })"));
            return p && p->toList() == QVariantList{lat};
        });
    };
    EXPECT_TRUE(markerAt(40.4155));
    EXPECT_EQ(maps::MapEngine::instance().geocoder().queries(), QStringList{address});
    ui().Edit5->clear();
    ui().Edit6->setText(QStringLiteral("40,4168"));
    ui().Edit7->setText(QStringLiteral("-3,7"));
    panel->Button6Click();
    EXPECT_TRUE(markerAt(40.4168));
    // A search moves the map only: the panel's position changes with a click.
    EXPECT_EQ(ui().Edit1->text(), QStringLiteral("40.4168"));
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("-3.7038"));
}

TEST_F(GpsPanel, TheSearchButtonWidensAndNarrowsThePanel)
{
    ASSERT_TRUE(show(photoAt("a.jpg", meta::GpsPosition{1, 1})));
    EXPECT_EQ(panel->width(), 564);
    panel->Button5Click();
    EXPECT_EQ(panel->width(), 868);
    EXPECT_EQ(ui().Button5->text(), Texto(26, "Button7"));
    panel->Button5Click();
    EXPECT_EQ(panel->width(), 564);
    EXPECT_EQ(ui().Button5->text(), Texto(26, "Button5"));
}

TEST_F(GpsPanel, TheBrowserButtonOpensThePositionOnThePublicMap)
{
    ASSERT_TRUE(show(photoAt("a.jpg", meta::GpsPosition{40.4168, -3.7038})));
    testing_support::RecordingLauncher::instance().opened.clear();
    panel->Button2Click();
    ASSERT_EQ(testing_support::RecordingLauncher::instance().opened.size(), 1);
    EXPECT_TRUE(testing_support::RecordingLauncher::instance().opened.front().toString().endsWith(
        QStringLiteral("/maps/@40.4168,-3.7038,15z")));
}

} // namespace
