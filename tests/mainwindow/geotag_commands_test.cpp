// The geotagging windows' commands on the real main window: the GPX import
// entry and the pop-up's "delete GPS data" are enabled once the windows are
// made, the dropped-file command is there, and nothing is a wiring fault.
#include "geotag/deletegps/Form35_BorrarGPS.h"
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/gpx/Form27_GPX.h"
#include "geotag/gpx/Form34_AplicarGPX.h"
#include "geotag/multi/Form28_GPSMultiInfo.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QAction>

using namespace unit1_testing;

namespace {

class GeotagCommands : public MainWindowTest {};

TEST_F(GeotagCommands, EntriesAreEnabledAndWired)
{
    TForm1& w = makeWindow();
    auto* import = w.findChild<QAction*>(QStringLiteral("ImportarficheroGPX1"));
    auto* erase = w.findChild<QAction*>(QStringLiteral("BorrarinformacinGPS1"));
    ASSERT_NE(import, nullptr);
    ASSERT_NE(erase, nullptr);
    EXPECT_FALSE(import->isEnabled());
    EXPECT_FALSE(erase->isEnabled());

    TForm27 gpx(w.host());
    TForm34 apply(w.host());
    TForm35 erasing(w.host());
    EXPECT_TRUE(import->isEnabled());
    EXPECT_TRUE(erase->isEnabled());
    EXPECT_TRUE(w.Comandos.contains(QStringLiteral("gpx.open")));
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();

    // Nothing selected: the delete command asks nothing and does nothing.
    testing_support::ScriptedDialogs::instance().clear();
    erase->trigger();
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
}

TEST_F(GeotagCommands, TheMapWindowsEnableTheGpsInformationEntries)
{
    TForm1& w = makeWindow();
    auto* entry = w.findChild<QAction*>(QStringLiteral("VerEditarinformacinGPS1"));
    auto* button = w.findChild<QAction*>(QStringLiteral("ToolButton17"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_FALSE(button->isEnabled());

    TForm26 panel(w.host());
    TForm28 map(w.host());
    TForm29 preview(w.host());
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(w.Comandos.contains(QStringLiteral("gps.panel.show")));
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
}

} // namespace
