// The multi-photo map: the scan of the selection, the markers, the floating
// preview, and the grid's GPS information command.
#include "geotag/multi/Form28_GPSMultiInfo.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "platform/metadata/iptc.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form28_GPSMultiInfo.h"
#include "ui_Form29_GPSMultiInfoFotoFlotante.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace geotag_testing;
using testing_support::ScriptedDialogs;

namespace {

QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

class GpsMulti : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ScriptedDialogs::instance().clear();
        maps::MapEngine::instance().clearRecords();
        map = std::make_unique<TForm28>(host);
        preview = std::make_unique<TForm29>(host);
        Form28 = map.get();
        Form29 = preview.get();
        host.commands().addWithFile(QStringLiteral("review.showPath"), [this](const QString& p) { shownPaths << p; });
        host.commands().add(QStringLiteral("review.showGps"), [this] { ++gpsReviews; });
    }
    void TearDown() override
    {
        Form28 = nullptr;
        Form29 = nullptr;
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
        EXPECT_EQ(pageTrouble(), QStringList());
    }

    QString photo(const QString& name, std::optional<meta::GpsPosition> gps, meta::IptcValues iptc = {})
    {
        const QString path = dir.filePath(name);
        testing_support::PhotoRecipe recipe;
        recipe.format = name.endsWith(QLatin1String(".tif")) ? testing_support::PhotoRecipe::Format::Tiff
                                                              : testing_support::PhotoRecipe::Format::Jpeg;
        recipe.gps = gps;
        recipe.iptc = std::move(iptc);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        host.photos << path;
        return path;
    }

    // Runs the command with everything selected; `inside` works the modal map window.
    void runWithAll(const std::function<void()>& inside)
    {
        for (int i = 0; i < host.photos.size(); ++i)
            host.selection << i;
        ScriptedDialogs::instance().pushModal([&](QDialog* dialog) {
            EXPECT_EQ(dialog, map.get());
            dialog->show();
            inside();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        host.commands().run(QStringLiteral("VerEditarinformacinGPS1"));
    }

    bool scanned() { return testing_support::waitUntil([&] { return !map->Escaneando(); }); }

    QTemporaryDir dir;
    testing_support::FakeToolHost host;
    std::unique_ptr<TForm28> map;
    std::unique_ptr<TForm29> preview;
    QStringList shownPaths;
    int gpsReviews = 0;
};

TEST_F(GpsMulti, ListsTheJpegsWithAPositionInGridOrderAndMarksEach)
{
    photo(QStringLiteral("1.jpg"), std::nullopt);
    const QString b = photo(QStringLiteral("2.JPG"), meta::GpsPosition{40.5, -3.25});
    photo(QStringLiteral("3.tif"), std::nullopt);
    photo(QStringLiteral("4.jpeg"), std::nullopt);
    const QString e = photo(QStringLiteral("5.jpeg"), meta::GpsPosition{41.75, 2.5});
    runWithAll([&] {
        ASSERT_TRUE(scanned());
        ASSERT_EQ(map->Fotos().size(), 2);
        EXPECT_EQ(map->Fotos()[0].path, b);
        EXPECT_EQ(map->Fotos()[1].path, e);
        EXPECT_EQ(map->ui->ImageEnFolderMView1->count(), 2);
        EXPECT_TRUE(map->ui->ImageEnFolderMView1->item(0)->text().startsWith(QStringLiteral("2.JPG")));
        EXPECT_FALSE(map->ui->Panel2->isVisible());
        const QString page = map->HTML_FINAL()->toPlainText();
        EXPECT_TRUE(page.contains(QStringLiteral("var marker0 =")));
        EXPECT_TRUE(page.contains(QStringLiteral("var marker1 =")));
        EXPECT_FALSE(page.contains(QStringLiteral("var marker2 =")));
        EXPECT_TRUE(page.contains(QStringLiteral("LatLng(40.5,-3.25);\nvar myOptions")));
        ASSERT_TRUE(waitLoaded(*map->Mapa()));
        EXPECT_TRUE(waitPainted(*map->Mapa()));
        EXPECT_EQ(markerCount(*map->Mapa()), 2);
        const auto state = evalJs(*map->Mapa(), QStringLiteral("[map.getZoom(), map.getMapTypeId()]"));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->toList(), (QVariantList{9, QStringLiteral("HYBRID")}));
    });
}

// The date under each listed photo is written as the program's language
// writes dates ("13/12/26 10:00" in Spanish, never "13 Dec 2026").
TEST_F(GpsMulti, TheDateUnderEachPhotoIsInTheProgramsLanguage)
{
    const QString a = photo(QStringLiteral("a.jpg"), meta::GpsPosition{40.5, -3.25});
    photo(QStringLiteral("b.jpg"), std::nullopt); // the map is for several photos
    QDateTime created = QFileInfo(a).birthTime();
    if (!created.isValid())
        created = QFileInfo(a).lastModified();
    const struct {
        int language; // the row of `idiomas`
        QLocale locale;
    } languages[] = {{0, QLocale(QLocale::Spanish, QLocale::Spain)}, {1, QLocale(QLocale::English, QLocale::UnitedStates)}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.locale.name().toStdString());
        ASSERT_TRUE(SettingsStore().setActiveLanguage(l.language));
        SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
        host.selection.clear();
        runWithAll([&] {
            ASSERT_TRUE(scanned());
            ASSERT_EQ(map->ui->ImageEnFolderMView1->count(), 1);
            EXPECT_EQ(map->ui->ImageEnFolderMView1->item(0)->text(),
                      QStringLiteral("a.jpg\n") + l.locale.toString(created, QLocale::ShortFormat));
        });
    }
}

TEST_F(GpsMulti, MarkerThreeOpensThePreviewOfTheFourthPhotoOnce)
{
    meta::IptcValues iptc;
    iptc[meta::iptc::ObjectName] = QStringList{QStringLiteral("Plaza Mayor")};
    iptc[meta::iptc::Caption] = QStringList{QStringLiteral("Fiesta en la plaza")};
    for (int i = 0; i < 3; ++i)
        photo(QStringLiteral("p%1.jpg").arg(i), meta::GpsPosition{40.0 + 0.05 * i, -3.0 - 0.05 * i});
    const QString fourth = photo(QStringLiteral("cuarta.jpg"), meta::GpsPosition{40.25, -3.5}, iptc);
    runWithAll([&] {
        ASSERT_TRUE(scanned());
        ASSERT_TRUE(waitLoaded(*map->Mapa()));
        ASSERT_TRUE(waitPainted(*map->Mapa()));
        ASSERT_TRUE(clickMarker(*map->Mapa(), 40.25, -3.5));
        ASSERT_TRUE(testing_support::waitUntil([&] { return preview->isVisible(); }));
        EXPECT_EQ(map->ui->Edit1->text(), QStringLiteral("3"));
        EXPECT_EQ(preview->Foto(), fourth);
        EXPECT_EQ(preview->ui->Label1->text(), QStringLiteral("cuarta.jpg"));
        EXPECT_EQ(preview->ui->Edit1->text(),
                  QLocale::system().toString(40.25, 'g', 15) + QStringLiteral(" / 40° 15' 0.00\" N"));
        EXPECT_EQ(preview->ui->Edit3->text(), QStringLiteral("Plaza Mayor"));
        EXPECT_EQ(preview->ui->Memo1->toPlainText(), QStringLiteral("Fiesta en la plaza"));
        EXPECT_EQ(map->ui->ImageEnFolderMView1->currentRow(), 3);

        // The same marker again after closing the preview opens nothing.
        preview->close();
        evalJs(*map->Mapa(), QStringLiteral("document.querySelectorAll('.leaflet-marker-icon')[3].click()"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(testing_support::waitUntil([&] { return preview->isVisible(); }, 500));

        // A click on the preview's photo opens it in the review window.
        evalJs(*map->Mapa(), QStringLiteral("document.querySelectorAll('.leaflet-marker-icon')[1].click()"));
        ASSERT_TRUE(testing_support::waitUntil([&] { return preview->isVisible(); }));
        preview->ImageEnView1Click();
        EXPECT_FALSE(preview->isVisible());
        EXPECT_EQ(shownPaths, QStringList{host.photos[1]});
    });
}

TEST_F(GpsMulti, WithoutAnyPositionItSaysSoAndCloses)
{
    photo(QStringLiteral("a.jpg"), std::nullopt);
    photo(QStringLiteral("b.jpg"), std::nullopt);
    runWithAll([&] {
        ASSERT_TRUE(testing_support::waitUntil([&] { return !map->isVisible(); }));
        EXPECT_EQ(ScriptedDialogs::instance().texts().last(), Texto(28, "MsgBox1"));
        EXPECT_EQ(map->Mapa()->browser(), nullptr); // no page, no browser
    });
}

TEST_F(GpsMulti, TheGpsCommandSendsOnePhotoToTheReviewWindowAndIgnoresNoSelection)
{
    photo(QStringLiteral("a.jpg"), meta::GpsPosition{1, 1});
    host.commands().run(QStringLiteral("ToolButton17"));
    EXPECT_EQ(gpsReviews, 0);
    host.selected = 0;
    host.commands().run(QStringLiteral("VerEditarinformacinGPS1"));
    EXPECT_EQ(gpsReviews, 1);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

} // namespace
