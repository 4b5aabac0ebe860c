// The GPS panel beside the real review window: its GPS button shows the
// panel over the photo and the map in the photo's place; stepping to
// another photo closes the panel and brings the photo back.
#include "geotag/gpspanel/Form26_GPS.h"
#include "services/ProcesosImagen.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form26_GPS.h"
#include "ui_Form3_Orvinta.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using namespace geotag_testing;

namespace {

TEST(GpsReview, TheReviewWindowsGpsButtonShowsThePanelAndTheMap)
{
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
    testing_support::ScriptedDialogs::instance().clear();
    QTemporaryDir dir;
    testing_support::FakeToolHost host;
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        testing_support::PhotoRecipe recipe;
        recipe.gps = meta::GpsPosition{40.0 + i, -3.0};
        ASSERT_TRUE(testing_support::makePhoto(path, recipe));
        host.photos << path;
    }
    host.selected = 0;
    // The review window's GPS action asks for a connection first; nothing leaves the machine (maps run offline).
    ProcesosImagen::SetConexionSource([] { return true; });
    const ScopeGuard offline([] { ProcesosImagen::SetConexionSource([] { return false; }); });
    TForm3 review(host);
    TForm26 panel(host);
    Form3 = &review;
    Form26 = &panel;

    host.commands().run(QStringLiteral("review.showGps"));
    QWindow* const reviewWindow = review.windowHandle();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Foto(), host.photos[0]);
    EXPECT_EQ(panel.ui->Edit1->text(), QStringLiteral("40"));
    ASSERT_NE(panel.Mapa(), nullptr);
    EXPECT_EQ(panel.Mapa()->parentWidget(), review.areaMapa());
    // The map's page is on screen in the photo's place (the map in a window of its own there).
    EXPECT_EQ(review.ui->PanelCentro->currentWidget(), review.ui->WebBrowser1);
    EXPECT_TRUE(review.areaMapa()->isVisible());
    ASSERT_TRUE(waitLoaded(*panel.Mapa()));
    EXPECT_TRUE(waitPainted(*panel.Mapa()));
    // The map in its place left the review window its own native window, and
    // the panel tied to it: over it, and usable while it is modal.
    EXPECT_EQ(review.windowHandle(), reviewWindow);
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_EQ(panel.windowHandle()->transientParent(), reviewWindow);

    // Deleting the position in the panel empties the position the review window shows.
    EXPECT_FALSE(review.ui->Label14->text().isEmpty());
    EXPECT_FALSE(review.ui->Label15->text().isEmpty());
    testing_support::ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    panel.Button4Click();
    EXPECT_FALSE(meta::readGps(host.photos[0]).has_value());
    EXPECT_TRUE(review.ui->Label14->text().isEmpty());
    EXPECT_TRUE(review.ui->Label15->text().isEmpty());

    review.SpeedButton1Click(); // the next photo closes the panel
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(review.ui->PanelCentro->currentWidget(), review.ui->ImageEnView1);
    review.reject();
    Form3 = nullptr;
    Form26 = nullptr;
    EXPECT_EQ(pageTrouble(), QStringList());
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().scriptEmpty());
}

} // namespace
